// Ctrl+C (SIGINT) and SIGTERM as a clean end of a run: the machine stops at its next retrace
// and the run goes out the ordinary way, so the window closes and a recording is finished.
#pragma once

#include <cstdint>

#include "platform/pc/frame.h"

namespace host {

// The exit codes of a run ended by a signal: 128 + the signal's number, as a shell reports it.
constexpr int ExitInterrupted = 130;   // SIGINT, Ctrl+C in a terminal
constexpr int ExitTerminated = 143;    // SIGTERM

// While it lives, SIGINT and SIGTERM only note that they came; at the next retrace start it
// stops the machine with pc::MachineStopped and the signal's exit code. A second signal of
// the same kind, before the machine has stopped, ends the process at once as it would have
// without us, so a run that no longer reaches a retrace can still be ended.
class StopOnSignal : public pc::FrameObserver {
 public:
  StopOnSignal();
  ~StopOnSignal() override;
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

  void OnRetraceStart(uint64_t number) override;

  // The signal that stopped the run, 0 when none did.
  int signal() const { return stopped_by_; }

 private:
  int stopped_by_ = 0;
};

// The signal's name for a message: "SIGINT", "SIGTERM".
const char* SignalName(int signal_number);

}  // namespace host
