// The run's last frame: the stop that --until puts at the end of a frame's delivery.
#include "host/stop_at_frame.h"

#include <fmt/format.h>

namespace host {

void StopAtFrame::OnFrame(const pc::Frame& frame) {
  if (frame.number != last_frame_) return;
  stopped_ = true;
  throw pc::MachineStopped{exit_code_};
}

void StopAtFrame::AtEnd(pc::Machine& /*machine*/, RunReport& report) {
  if (stopped_) report.Say(fmt::format("stopped at frame {} (--until)", last_frame_));
}

}  // namespace host
