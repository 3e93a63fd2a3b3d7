// The headless run's progress line: how far the run has come towards its --until frame,
// rewritten in place on a terminal a few times a second, and blanked before the run's end.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

#include "host/run.h"

namespace host {

// First in the run's list after a frontend's link, so the line is blank before any component
// says how the run ended.
class ProgressLine : public RunComponent {
 public:
  ProgressLine(uint64_t last_frame, std::ostream& out);

  void OnRetraceStart(uint64_t number) override;
  void AtEnd(pc::Machine& /*machine*/, RunReport& /*report*/) override { Clear(); }
  void OnFailure() override { Clear(); }

 private:
  // Blanks the line, so what is written next starts on a clean one.
  void Clear();

  uint64_t last_frame_;
  std::ostream& out_;
  std::chrono::steady_clock::time_point start_, next_update_;
  bool shown_ = false;
};

}  // namespace host
