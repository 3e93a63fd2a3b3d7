// Reading a command's input in steps, with its size cap, and telling it apart from the output
// by device and inode; writing outputs through the writer kaax's captures use.
#include "command_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "files/output_file.h"
#include "pcx.h"

namespace kaaxtool {

namespace {

// Opens an input once and keeps its descriptor, its fstat record and a growing buffer for the
// object's lifetime. Start and Whole both go through ReadUpTo, which resumes where the last read
// stopped, so bytes taken for a first look are still there when the whole is asked for, even from
// a pipe. The spans they return point into that buffer, so a later call that grows it can
// invalidate them. The free functions at the end write an output and choose the stream for the
// report on it.
constexpr size_t ReadStep = size_t{64} << 10;
constexpr char StandardInputName[] = "standard input";
constexpr char StandardOutputName[] = "standard output";

bool IsStandardStream(const std::string& name) { return name == StandardStream; }

}  // namespace

InputFile::InputFile(const std::string& name)
    : name_(IsStandardStream(name) ? StandardInputName : name) {
  if (IsStandardStream(name)) {
    descriptor_ = STDIN_FILENO;
  } else {
    descriptor_ = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0) {
      if (errno == ENOENT) throw InputError(fmt::format("{}: no such file", name_));
      throw InputError(fmt::format("{}: cannot be read: {}", name_, std::strerror(errno)));
    }
    owns_descriptor_ = true;
  }
  if (::fstat(descriptor_, &about_) != 0) {
    throw InputError(fmt::format("{}: cannot be read: {}", name_, std::strerror(errno)));
  }
  if (S_ISDIR(about_.st_mode)) throw InputError(fmt::format("{}: is a folder, not a file", name_));
}

InputFile::~InputFile() {
  if (owns_descriptor_) ::close(descriptor_);
}

bool InputFile::ReadUpTo(size_t total) {
  while (!ended_ && bytes_.size() < total) {
    const size_t had = bytes_.size();
    // Grows the buffer before the read, so each path below must cut it back to the bytes that
    // really arrived. With a total of 100,000 the first round asks for 65,536 bytes and the
    // second, if that came in full, for 34,464.
    bytes_.resize(had + std::min(ReadStep, total - had));
    const ssize_t got = ::read(descriptor_, bytes_.data() + had, bytes_.size() - had);
    if (got < 0 && errno == EINTR) {
      bytes_.resize(had);
      continue;
    }
    if (got < 0) {
      // Saved first, since later calls may change errno before the message is built.
      const int error = errno;
      bytes_.resize(had);
      throw InputError(fmt::format("{}: reading failed: {}", name_, std::strerror(error)));
    }
    bytes_.resize(had + static_cast<size_t>(got));
    // A short read is normal for a pipe or terminal; only a read of 0 bytes marks the end. A file
    // of exactly `total` bytes therefore still returns true.
    ended_ = got == 0;
  }
  return !ended_;
}

std::span<const uint8_t> InputFile::Start(size_t count) {
  ReadUpTo(count);
  return std::span<const uint8_t>(bytes_).first(std::min(count, bytes_.size()));
}

std::span<const uint8_t> InputFile::Whole(size_t cap, std::string_view kind) {
  const auto refuse = [&] { throw InputError(LargerThanCap(name_, cap, kind)); };
  // Only a regular file's st_size tells its length beforehand; pipes are caught by the check after
  // reading, as is a file that grows meanwhile.
  if (S_ISREG(about_.st_mode)) {
    if (static_cast<uint64_t>(about_.st_size) > cap) refuse();
    bytes_.reserve(static_cast<size_t>(about_.st_size));
  }
  // One byte past the cap tells a file of exactly `cap` bytes from a larger one.
  ReadUpTo(cap + 1);
  if (bytes_.size() > cap) refuse();
  return bytes_;
}

void InputFile::RefuseAsOutput(const std::string& output) const {
  struct stat out {};
  // stat follows symbolic links, so a link to the input is recognised too. An output that does not
  // exist yet has nothing to overwrite and passes.
  const bool found = IsStandardStream(output) ? ::fstat(STDOUT_FILENO, &out) == 0
                                              : ::stat(output.c_str(), &out) == 0;
  // A terminal or a pipe may well be both; only a file is overwritten by its own output.
  if (!found || !S_ISREG(about_.st_mode) || !S_ISREG(out.st_mode)) return;
  // Inode numbers are unique only within one device, so both must match.
  if (out.st_dev != about_.st_dev || out.st_ino != about_.st_ino) return;
  const std::string output_name = OutputName(output);
  if (output_name == name_)
    throw InputError(fmt::format("{}: is both the input and the output", name_));
  throw InputError(fmt::format("{}: is the input {} itself, not another file", output_name, name_));
}

void WriteOutput(const std::string& name, std::span<const uint8_t> bytes) {
  int error = 0;
  if (IsStandardStream(name)) {
    files::OutputFile output;
    error = output.OpenDescriptor(STDOUT_FILENO);
    if (error == 0) error = output.Write(bytes);
    // Reached only when opening and writing succeeded; the first error is the one reported.
    if (error == 0) error = output.Commit();
  } else {
    error = files::WriteFile(name, bytes);
  }
  if (error != 0) throw InputError(files::WriteFailure(OutputName(name), error));
}

std::string OutputName(const std::string& name) {
  return IsStandardStream(name) ? StandardOutputName : name;
}

std::FILE* ReportStream(const std::string& output) {
  if (IsStandardStream(output)) return stderr;
  struct stat written {
  }, out{};
  const bool same = ::stat(output.c_str(), &written) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
                    written.st_dev == out.st_dev && written.st_ino == out.st_ino;
  return same ? stderr : stdout;
}

}  // namespace kaaxtool
