// The signal handlers of a run: the first stop stores the signal's number and nothing else,
// which is all a handler may safely do, and the machine's retrace observer turns it into the
// run's end; a second stop, or a signal that kills, removes the temporary files and ends the
// process as the signal would have.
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

// The signals a run takes: those that end it cleanly (Ctrl+C, a kill, the terminal closing
// under it), and those that end the process at once as ever, but without its temporary files
// (standard output's reader gone, Ctrl+\\).
struct HandledSignal {
  int number;
  bool stops_the_run;
};
constexpr std::array<HandledSignal, 5> HandledSignals = {{
    {SIGINT, true},
    {SIGTERM, true},
    {SIGHUP, true},
    {SIGPIPE, false},
    {SIGQUIT, false},
}};
std::array<struct sigaction, HandledSignals.size()> previous_actions;

// The signal's name for a message.
const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

// Nothing half-written stays behind, and the default action, taken once this handler returns,
// ends the process with the signal's own status.
extern "C" void DieAsTheSignalWould(int signal_number) {
  files::RemoveTemporariesNow();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

extern "C" void NoteSignal(int signal_number) {
  int none = 0;
  if (pending_signal.compare_exchange_strong(none, signal_number)) return;
  DieAsTheSignalWould(signal_number);  // the run did not stop at the first
}

}  // namespace

StopOnSignal::StopOnSignal() {
  pending_signal = 0;
  for (size_t i = 0; i < HandledSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = HandledSignals[i].stops_the_run ? NoteSignal : DieAsTheSignalWould;
    sigemptyset(&action.sa_mask);
    for (const HandledSignal& other : HandledSignals) sigaddset(&action.sa_mask, other.number);
    action.sa_flags = SA_RESTART;  // reads and waits go on after the first
    sigaction(HandledSignals[i].number, &action, &previous_actions[i]);
    // A signal ignored when we came (nohup's SIGHUP, a background job's SIGINT) stays ignored;
    // one that kills is taken only from its default action.
    const bool kept = HandledSignals[i].stops_the_run ? previous_actions[i].sa_handler == SIG_IGN
                                                      : previous_actions[i].sa_handler != SIG_DFL;
    if (kept) sigaction(HandledSignals[i].number, &previous_actions[i], nullptr);
  }
  // An output waiting for a FIFO's reader or a pipe's room gives up at the first signal too.
  files::SetStopCheck([] { return pending_signal.load() != 0; });
}

StopOnSignal::~StopOnSignal() {
  files::SetStopCheck(nullptr);
  for (size_t i = 0; i < HandledSignals.size(); ++i)
    sigaction(HandledSignals[i].number, &previous_actions[i], nullptr);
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
