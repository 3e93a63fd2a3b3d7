// Ctrl+C (SIGINT), SIGTERM and SIGHUP as a clean end of a run: the machine stops at its next
// retrace and the run goes out the ordinary way, so the window closes and a recording is finished.
#pragma once

#include <cstdint>

#include "host/exit_codes.h"
#include "host/run.h"

namespace host {

// While it lives, SIGINT, SIGTERM and SIGHUP (the terminal closed) only note that they came;
// at the next retrace start it stops the machine with pc::MachineStopped and the exit code
// 128 + the signal's number, and at the run's end says so. A second of them, before the run has
// gone out, removes the temporary files of the outputs being written and ends the process at
// once as the signal would have without us, so a run that no longer reaches a retrace can still
// be ended and leaves nothing half made. SIGPIPE and SIGQUIT end the process at once, as they
// always did, and leave nothing half made either. A signal ignored when the run began (nohup's
// SIGHUP) stays ignored. Last in the run's list.
class StopOnSignal : public RunComponent {
 public:
  StopOnSignal();
  ~StopOnSignal() override;
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

  void OnRetraceStart(uint64_t number) override;
  std::optional<int> PendingStop() override;
  void AtEnd(pc::Machine& machine, RunReport& report) override;

 private:
  int stopped_by_ = 0;  // the signal that stopped the run, 0 when none did
};

}  // namespace host
