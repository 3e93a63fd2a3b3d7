// kaax --until FRAME: the run's last frame, and the line that says the run was stopped there.
#pragma once

#include <cstdint>

#include "host/run.h"

namespace host {

// Stops the machine once frame `last_frame` has been composed, by throwing pc::MachineStopped
// with `exit_code` from inside the frame's delivery. Last but the signal stop in the run's
// list, so every capture has frame `last_frame` by then.
class StopAtFrame : public RunComponent {
 public:
  StopAtFrame(uint64_t last_frame, int exit_code)
      : last_frame_(last_frame), exit_code_(exit_code) {}

  bool WantsFrame(uint64_t number) const override { return number == last_frame_; }
  void OnFrame(const pc::Frame& frame) override;
  void AtEnd(pc::Machine& machine, RunReport& report) override;

 private:
  uint64_t last_frame_;
  int exit_code_;
  bool stopped_ = false;  // the run ended here, not by the program's own end
};

}  // namespace host
