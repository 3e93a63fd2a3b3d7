// Ctrl+C (SIGINT) and SIGTERM as a clean end of a run: the machine stops at its next retrace
// and the run goes out the ordinary way, so the window closes and a recording is finished.
#pragma once

#include <cstdint>

#include "host/exit_codes.h"
#include "host/run.h"

namespace host {

// While it lives, SIGINT and SIGTERM only note that they came; at the next retrace start it
// stops the machine with pc::MachineStopped and the signal's exit code, and at the run's end
// says so. A second signal of the same kind, before the machine has stopped, ends the process
// at once as it would have without us, so a run that no longer reaches a retrace can still be
// ended. Last in the run's list.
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
