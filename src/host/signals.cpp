// The signal handlers of a run: the first stores the signal's number and nothing else, which is
// all a handler may safely do, and the machine's retrace observer turns it into the run's end;
// a second removes the temporary files and ends the process as the signal would have.
#include "host/signals.h"

#include <array>
#include <atomic>
#include <csignal>

#include <fmt/format.h>

#include "files/output_file.h"
#include "files/temporaries.h"

namespace host {

namespace {

// Atomic rather than sig_atomic_t: the window's machine runs on a thread of its own, and the
// handler may run on any thread.
std::atomic<int> pending_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// The signals that end a run: Ctrl+C, a kill, and the terminal closing under it.
constexpr std::array<int, 3> StopSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, StopSignals.size()> previous_actions;

// The signal's name for a message.
const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

extern "C" void NoteSignal(int signal_number) {
  int none = 0;
  if (pending_signal.compare_exchange_strong(none, signal_number)) return;
  // The run did not stop at the first: nothing half-written stays behind, and the default
  // action, taken once this handler returns, ends the process with the signal's own status.
  files::RemoveTemporariesNow();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

StopOnSignal::StopOnSignal() {
  pending_signal = 0;
  for (size_t i = 0; i < StopSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : StopSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;  // reads and waits go on after the first
    sigaction(StopSignals[i], &action, &previous_actions[i]);
    // A signal ignored when we came (nohup's SIGHUP, a background job's SIGINT) stays ignored.
    if (previous_actions[i].sa_handler == SIG_IGN)
      sigaction(StopSignals[i], &previous_actions[i], nullptr);
  }
  // An output waiting for a FIFO's reader or a pipe's room gives up at the first signal too.
  files::SetStopCheck([] { return pending_signal.load() != 0; });
}

StopOnSignal::~StopOnSignal() {
  files::SetStopCheck(nullptr);
  for (size_t i = 0; i < StopSignals.size(); ++i)
    sigaction(StopSignals[i], &previous_actions[i], nullptr);
  pending_signal = 0;
}

void StopOnSignal::OnRetraceStart(uint64_t /*number*/) {
  if (const std::optional<int> exit_code = PendingStop()) throw pc::MachineStopped{*exit_code};
}

std::optional<int> StopOnSignal::PendingStop() {
  const int signal_number = pending_signal.load();
  if (signal_number == 0) return std::nullopt;
  stopped_by_ = signal_number;
  return ExitBySignal + signal_number;
}

void StopOnSignal::AtEnd(pc::Machine& machine, RunReport& report) {
  if (stopped_by_ == 0) return;
  report.Say(fmt::format("stopped by {} after {} retraces", SignalName(stopped_by_),
                         machine.frame_count()));
}

}  // namespace host
