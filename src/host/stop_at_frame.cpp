// The run's last frame: the stop that --until puts at the end of a frame's delivery.
#include "host/stop_at_frame.h"

#include "platform/pc/machine.h"

namespace host {

void StopAtFrame::OnFrame(const pc::Frame& frame) {
  if (frame.number != last_frame_) return;
  stopped_ = true;
  throw pc::MachineStopped{exit_code_};
}

}  // namespace host
