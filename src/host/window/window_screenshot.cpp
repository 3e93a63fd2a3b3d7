// Ctrl+F5's screenshot: a name claimed with O_EXCL, so no file is ever replaced, then the
// PNG written over the claim.
#include "host/window/window_screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include "host/screenshot.h"

namespace host {

namespace {
// Bounds the search when a frame is captured again and again: frame 7 tries kaax-frame-7.png, then
// kaax-frame-7-2.png, up to kaax-frame-7-1000.png.
constexpr int NameAttempts = 1000;
}  // namespace

std::string WriteWindowScreenshot(const pc::Frame& frame, const std::filesystem::path& folder) {
  if (frame.width == 0) return "kaax: no screenshot: nothing has been shown yet";
  for (int attempt = 1; attempt <= NameAttempts; ++attempt) {
    const std::string name = attempt == 1
                                 ? fmt::format("kaax-frame-{}.png", frame.number)
                                 : fmt::format("kaax-frame-{}-{}.png", frame.number, attempt);
    const std::filesystem::path file = folder / name;
    // Testing for the name and creating the file are one step here, so two processes saving the
    // same frame cannot both get the name.
    const int claim = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim < 0) {
      // Only a taken name is worth another try; an error such as a missing folder would meet the
      // next name too.
      if (errno == EEXIST) continue;
      return fmt::format("kaax: no screenshot: cannot write {}: {}", file.string(),
                         std::strerror(errno));
    }
    ::close(claim);
    if (const std::optional<std::string> failure = WriteIndexedPng(frame, file)) {
      // The claim left an empty file that has to go. The error_code overload does not throw when
      // the removal fails, so the first failure is still the one reported.
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
      return "kaax: no screenshot: " + *failure;
    }
    return fmt::format("kaax: screenshot {} (frame {})", file.string(), frame.number);
  }
  return fmt::format("kaax: no screenshot: every name for frame {} is taken in {}", frame.number,
                     folder.string());
}

}  // namespace host
