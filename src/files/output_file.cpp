// The output writer: the temporary file beside the name, complete writes through EINTR and
// short writes, the mode kept and the rename; or the device or descriptor written as it is.
#include "files/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/temporaries.h"

namespace files {

namespace {

constexpr int TemporaryNameAttempts = 100;
constexpr mode_t NewFileMode = 0666;   // less the umask, as any new file
constexpr mode_t PrivateMode = 0600;   // a replacement until it takes the old file's mode
constexpr size_t KeptNameBytes = 200;  // of the name in its temporary's, within NAME_MAX
constexpr int WaitStepMs = 20;         // between two looks at the stop check while waiting

std::atomic<bool (*)()> stop_asked = nullptr;

// Closes the descriptor on the way to reporting `error`.
int Closed(int descriptor, int error) {
  ::close(descriptor);
  return error;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& file, unsigned number) {
  const std::string name = file.filename().string().substr(0, KeptNameBytes);
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  return folder /
         ("." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(number) + ".tmp");
}

}  // namespace

OutputFile::~OutputFile() {
  if (is_open()) Abandon();
}

int OutputFile::Open(const std::filesystem::path& path) {
  ReportFileSizeLimitAsAnError();
  if (const int error = FindDestination(path, destination_)) return Fail(error);
  switch (destination_.kind) {
    case DestinationKind::Descriptor: return OpenDescriptor(destination_.descriptor);
    case DestinationKind::StraightThrough: return OpenStraightThrough();
    case DestinationKind::NewFile:
    case DestinationKind::ExistingFile: break;
  }
  static std::atomic<unsigned> counter = 0;  // kaax's window and its run may both write at once
  const mode_t mode = destination_.kind == DestinationKind::NewFile ? NewFileMode : PrivateMode;
  for (int attempt = 0; descriptor_ < 0 && attempt < TemporaryNameAttempts; ++attempt) {
    temporary_ = TemporaryBeside(destination_.path, counter++);
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor_ < 0 && errno != EEXIST) {
      temporary_.clear();
      return Fail(errno);
    }
  }
  if (descriptor_ < 0) {
    temporary_.clear();
    return Fail(EEXIST);
  }
  NoteTemporary(temporary_);
  owns_descriptor_ = true;
  return 0;
}

int OutputFile::OpenStraightThrough() {
  struct stat about {};
  const bool fifo = ::stat(destination_.path.c_str(), &about) == 0 && S_ISFIFO(about.st_mode);
  // Without blocking: a FIFO nobody reads yet is ENXIO, and its reader is waited for here,
  // where a stop is seen. O_TRUNC empties only a regular file a link of /proc leads to; devices
  // and FIFOs ignore it.
  const int flags = O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
  while ((descriptor_ = ::open(destination_.path.c_str(), flags)) < 0) {
    if (errno == EINTR) continue;
    if (errno != ENXIO || !fifo) return Fail(errno);
    if (const int error = Wait(-1)) return Fail(error);
  }
  owns_descriptor_ = true;
  return WatchIfItWaits();
}

int OutputFile::WatchIfItWaits() {
  struct stat about {};
  if (::fstat(descriptor_, &about) != 0) return Fail(errno);
  waits_ = !S_ISREG(about.st_mode) && !S_ISCHR(about.st_mode) && !S_ISBLK(about.st_mode);
  waits_ = waits_ || ::isatty(descriptor_) == 1;
  const int flags = ::fcntl(descriptor_, F_GETFL);
  blocking_ = flags < 0 || (flags & O_NONBLOCK) == 0;
  return 0;
}

int OutputFile::Wait(int descriptor) const {
  for (;;) {
    if (stop_asked.load() != nullptr && stop_asked.load()()) return EINTR;
    if (cancelled_) return EINTR;
    if (descriptor < 0) {
      ::poll(nullptr, 0, WaitStepMs);  // for a FIFO's reader, which no descriptor announces
      return 0;
    }
    struct pollfd ready = {descriptor, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, WaitStepMs);
    // An error or a reader gone is for the write to tell.
    if (polled > 0) return 0;
    if (polled < 0 && errno != EINTR) return errno;
  }
}

int OutputFile::OpenDescriptor(int descriptor) {
  if (::fcntl(descriptor, F_GETFD) < 0) return Fail(errno);
  // What the program has printed there comes first.
  if (descriptor == STDOUT_FILENO) std::fflush(stdout);
  if (descriptor == STDERR_FILENO) std::fflush(stderr);
  descriptor_ = descriptor;
  owns_descriptor_ = false;
  return WatchIfItWaits();
}

int OutputFile::Write(std::span<const uint8_t> bytes) {
  if (error_ != 0) return error_;
  if (!is_open()) return Fail(EBADF);
  size_t done = 0;
  while (done < bytes.size()) {
    size_t piece = bytes.size() - done;
    if (waits_) {
      if (const int error = Wait(descriptor_)) return Fail(error);
      // A pipe that polls writable has room for this much, so a blocking descriptor (the
      // shell's) takes it without waiting; one of ours takes what fits and says EAGAIN.
      if (blocking_) piece = std::min<size_t>(piece, PIPE_BUF);
    }
    const ssize_t written = ::write(descriptor_, bytes.data() + done, piece);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written == 0) {
      return Fail(ENOSPC);
    } else if (errno != EINTR && errno != EAGAIN) {
      return Fail(errno);
    }
  }
  return 0;
}

int OutputFile::Commit() {
  if (error_ != 0) return error_;
  if (!is_open()) return Fail(EBADF);
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (temporary_.empty()) {
    if (owns_descriptor_ && ::close(descriptor) != 0) return Fail(errno);
    return 0;
  }
  if (destination_.kind == DestinationKind::ExistingFile) {
    if (::fchmod(descriptor, destination_.mode) != 0) return Fail(Closed(descriptor, errno));
    struct stat made {};
    if (::fstat(descriptor, &made) == 0 &&
        (made.st_uid != destination_.owner || made.st_gid != destination_.group)) {
      // Only root gives a file away, and anyone may give it a group of their own.
      if (::fchown(descriptor, destination_.owner, destination_.group) != 0 &&
          ::fchown(descriptor, static_cast<uid_t>(-1), destination_.group) != 0) {
        // What is refused stays ours, as a file we had made: no failure.
      }
    }
  }
  if (::close(descriptor) != 0) return Fail(errno);
  if (std::rename(temporary_.c_str(), destination_.path.c_str()) != 0) return Fail(errno);
  ForgetTemporary(temporary_);
  temporary_.clear();
  return 0;
}

void OutputFile::Abandon() {
  Close();
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    ForgetTemporary(temporary_);
  }
  temporary_.clear();
}

void OutputFile::Cancel() { cancelled_ = true; }

void SetStopCheck(bool (*check)()) { stop_asked = check; }

int OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error;
  Abandon();
  return error_;
}

void OutputFile::Close() {
  if (descriptor_ >= 0 && owns_descriptor_) ::close(descriptor_);
  descriptor_ = -1;
}

int WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  OutputFile output;
  if (const int error = output.Open(path)) return error;
  if (const int error = output.Write(bytes)) return error;
  return output.Commit();
}

std::string FailureReason(int error) {
  if (error == EEXIST) return "no free temporary name beside it";
  if (error == EINTR) return "stopped before it could be written";
  return std::strerror(error);
}

std::string WriteFailure(const std::filesystem::path& name, int error) {
  return "cannot write " + name.string() + ": " + FailureReason(error);
}

}  // namespace files
