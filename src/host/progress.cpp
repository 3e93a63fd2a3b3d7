// The progress line: frame, share of the run and speed against the display's real time.
#include "host/progress.h"

#include <ostream>
#include <string>

#include <fmt/format.h>

namespace host {

namespace {
constexpr auto UpdateEvery = std::chrono::milliseconds(200);
constexpr uint64_t FramesBetweenLooks = 64;       // the wall clock is read this seldom
constexpr double DisplayFramesPerSecond = 70.086;
constexpr int LineWidth = 60;
}  // namespace

ProgressLine::ProgressLine(uint64_t last_frame, std::ostream& out)
    : last_frame_(last_frame), out_(out), start_(std::chrono::steady_clock::now()), next_update_(start_ + UpdateEvery) {}

void ProgressLine::OnRetraceStart(uint64_t number) {
  if (number % FramesBetweenLooks != 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_update_) return;
  next_update_ = now + UpdateEvery;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double speed = seconds > 0 ? static_cast<double>(number) / DisplayFramesPerSecond / seconds : 0.0;
  const std::string line = fmt::format("kaax: frame {} of {} ({} %), {:.0f} times real time", number, last_frame_,
                                       number * 100 / last_frame_, speed);
  out_ << '\r' << fmt::format("{:<{}}", line, LineWidth) << std::flush;
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  out_ << '\r' << std::string(LineWidth, ' ') << '\r' << std::flush;
  shown_ = false;
}

}  // namespace host
