// The headless run's progress line: how far the run has come (towards its --until frame, when
// it has one), rewritten in place on a terminal a few times a second, and blanked before any
// other line is written and at the run's end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <streambuf>
#include <string>

#include "host/run.h"

namespace host {

// First in the run's list after a frontend's link, so the line is blank before any component
// says how the run ended.
class ProgressLine : public RunComponent {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  ProgressLine(std::optional<uint64_t> last_frame, std::ostream& out,
               Clock clock = std::chrono::steady_clock::now);

  void OnRetraceStart(uint64_t number) override;
  void AtEnd(pc::Machine& /*machine*/, RunReport& /*report*/) override { Clear(); }
  void OnFailure() override { Clear(); }

  // Blanks the line, however long it was, so what is written next starts on a clean one.
  void Clear();

 private:
  std::optional<uint64_t> last_frame_;
  std::ostream& out_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_, next_update_;
  size_t shown_length_ = 0;  // of the line on the terminal now; 0 when none is
};

// A stream buffer that hands everything on to `target`, calling `before_line` before the first
// character of each line: the console's echo clears the progress line before a line of the
// program's appears beside it.
class LineStartHook : public std::streambuf {
 public:
  LineStartHook(std::ostream& target, std::function<void()> before_line)
      : target_(target), before_line_(std::move(before_line)) {}

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::ostream& target_;
  std::function<void()> before_line_;
  bool at_line_start_ = true;
};

}  // namespace host
