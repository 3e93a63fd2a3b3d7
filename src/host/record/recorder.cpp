// The recording's part in the run: opened before the program, finished or abandoned after it.
#include "host/record/recorder.h"

#include <string>

namespace host {

void Recorder::BeforeProgram(pc::Machine& machine, RunReport& report) {
  std::string failure;
  recording_ = OpenRecording(request_, machine.clock, machine.vga.timing().frame_ps(), failure);
  if (!recording_) report.Fail(failure);
}

void Recorder::AtEnd(pc::Machine& /*machine*/, RunReport& report) {
  if (!recording_) return;
  if (const std::optional<std::string> failure = recording_->Finish()) report.Fail(*failure);
}

void Recorder::OnFailure() {
  if (recording_) recording_->Abandon();
}

}  // namespace host
