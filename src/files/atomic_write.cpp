// The temporary file beside the target, a complete write that survives EINTR and short writes,
// and the rename, and what a failure says; shared by kaax's screenshots and kaaxtool's outputs.
#include "files/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace files {

namespace {
constexpr int TemporaryNameAttempts = 100;
}  // namespace

int WriteFileAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  static unsigned counter = 0;
  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < TemporaryNameAttempts; ++attempt) {
    temporary = file.parent_path() / ("." + file.filename().string() + "." + std::to_string(getpid()) + "-" +
                                      std::to_string(counter++) + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;

  int error = 0;
  size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written == 0) {
      error = ENOSPC;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

std::string WriteFailure(const std::filesystem::path& file, int error) {
  const std::string reason = error == EEXIST ? "no free temporary name beside it" : std::strerror(error);
  return "cannot write " + file.string() + ": " + reason;
}

}  // namespace files
