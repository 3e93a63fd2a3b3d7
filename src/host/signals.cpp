// The signal handlers of a run: they store the signal's number and nothing else, which is all
// a handler may safely do; the machine's retrace observer turns it into the run's end.
#include "host/signals.h"

#include <atomic>
#include <csignal>

#include <fmt/format.h>

namespace host {

namespace {

// Atomic rather than sig_atomic_t: the window's machine runs on a thread of its own, and the
// handler may run on any thread.
std::atomic<int> pending_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
struct sigaction previous_interrupt, previous_terminate;

// The signal's name for a message.
const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

extern "C" void NoteSignal(int signal_number) { pending_signal = signal_number; }

void Install(int signal_number, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // The default action comes back for the second signal; reads and waits go on after the first.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(signal_number, &action, &previous);
}

}  // namespace

StopOnSignal::StopOnSignal() {
  pending_signal = 0;
  Install(SIGINT, previous_interrupt);
  Install(SIGTERM, previous_terminate);
}

StopOnSignal::~StopOnSignal() {
  sigaction(SIGINT, &previous_interrupt, nullptr);
  sigaction(SIGTERM, &previous_terminate, nullptr);
  pending_signal = 0;
}

void StopOnSignal::OnRetraceStart(uint64_t /*number*/) {
  if (const std::optional<int> exit_code = PendingStop()) throw pc::MachineStopped{*exit_code};
}

std::optional<int> StopOnSignal::PendingStop() {
  const int signal_number = pending_signal.load();
  if (signal_number == 0) return std::nullopt;
  stopped_by_ = signal_number;
  return signal_number == SIGTERM ? ExitTerminated : ExitInterrupted;
}

void StopOnSignal::AtEnd(pc::Machine& machine, RunReport& report) {
  if (stopped_by_ == 0) return;
  report.Say(fmt::format("stopped by {} after {} retraces", SignalName(stopped_by_),
                         machine.frame_count()));
}

}  // namespace host
