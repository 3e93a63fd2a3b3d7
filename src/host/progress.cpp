// The progress line: frame, share of the run and speed against the display's real time; and
// the hook that blanks it before the program's own lines.
#include "host/progress.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include <fmt/format.h>

namespace host {

namespace {
constexpr auto UpdateEvery = std::chrono::milliseconds(200);
constexpr uint64_t FramesBetweenLooks = 64;  // the wall clock is read this seldom
constexpr double DisplayFramesPerSecond = 70.086;
}  // namespace

ProgressLine::ProgressLine(std::optional<uint64_t> last_frame, std::ostream& out, Clock clock)
    : last_frame_(last_frame),
      out_(out),
      clock_(std::move(clock)),
      start_(clock_()),
      next_update_(start_ + UpdateEvery) {}

void ProgressLine::OnRetraceStart(uint64_t number) {
  if (number % FramesBetweenLooks != 0) return;
  const auto now = clock_();
  if (now < next_update_) return;
  next_update_ = now + UpdateEvery;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double speed =
      seconds > 0 ? static_cast<double>(number) / DisplayFramesPerSecond / seconds : 0.0;
  const std::string line =
      last_frame_ ? fmt::format("kaax: frame {} of {} ({} %), {:.0f} times real time", number,
                                *last_frame_, number * 100 / *last_frame_, speed)
                  : fmt::format("kaax: frame {}, {:.0f} times real time (Ctrl+C ends the run)",
                                number, speed);
  // Padded to the line before, so none of a longer one is left behind.
  out_ << '\r' << fmt::format("{:<{}}", line, shown_length_) << std::flush;
  shown_length_ = std::max(shown_length_, line.size());
}

void ProgressLine::Clear() {
  if (shown_length_ == 0) return;
  out_ << '\r' << std::string(shown_length_, ' ') << '\r' << std::flush;
  shown_length_ = 0;
}

LineStartHook::int_type LineStartHook::overflow(int_type character) {
  if (traits_type::eq_int_type(character, traits_type::eof()))
    return traits_type::not_eof(character);
  const char c = traits_type::to_char_type(character);
  return xsputn(&c, 1) == 1 ? character : traits_type::eof();
}

std::streamsize LineStartHook::xsputn(const char* text, std::streamsize count) {
  std::streamsize done = 0;
  while (done < count) {
    if (at_line_start_) before_line_();
    const char* end =
        static_cast<const char*>(std::memchr(text + done, '\n', static_cast<size_t>(count - done)));
    const std::streamsize piece = end == nullptr ? count - done : end - (text + done) + 1;
    target_.write(text + done, piece);
    at_line_start_ = end != nullptr;
    done += piece;
  }
  return target_ ? count : 0;
}

int LineStartHook::sync() {
  target_.flush();
  return target_ ? 0 : -1;
}

}  // namespace host
