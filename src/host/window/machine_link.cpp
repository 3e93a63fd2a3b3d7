// The hand-over between the window's thread and the machine's: a one-frame mailbox, a key
// queue drained at each retrace, and the close that ends the program at its next retrace.
#include "host/window/machine_link.h"

#include <ostream>
#include <utility>

#include "platform/pc/machine.h"

namespace host {

MachineLink::MachineLink(std::function<void()> wake, uint8_t host_locks)
    : wake_(std::move(wake)), host_locks_(host_locks) {}

void MachineLink::BeforeProgram(pc::Machine& machine, RunReport& /*report*/) {
  StartWithLocks(machine, host_locks_);
  machine_ = &machine;
  leds_.store(machine.keyboard.leds());
}

std::optional<int> MachineLink::PendingStop() {
  if (closed_.load()) return 0;
  return std::nullopt;
}

void MachineLink::OnRetraceStart(uint64_t /*number*/) {
  if (const std::optional<int> exit_code = PendingStop()) throw pc::MachineStopped{*exit_code};
  std::deque<Keystroke> typed;
  std::vector<std::string> messages;
  {
    std::lock_guard lock(mutex_);
    typed.swap(typed_);
    messages.swap(messages_);
  }
  if (machine_ == nullptr) return;
  for (const Keystroke& stroke : typed) TypeOn(*machine_, stroke);
  std::ostream* err = machine_->options().error_output;
  for (const std::string& line : messages) {
    if (err != nullptr) *err << line << '\n';
  }
}

void MachineLink::OnFrame(const pc::Frame& frame) {
  {
    std::lock_guard lock(mutex_);
    newest_ = frame;  // a vector copied over one as large keeps its buffer
    fresh_ = true;
    if (keep_times_) times_.push_back(FrameTimes{frame.number, MicrosecondsNow(), -1});
  }
  Wake();
}

void MachineLink::OnLedsChanged(uint8_t leds, uint64_t /*frame*/) {
  leds_.store(leds);
  Wake();
}

void MachineLink::Ended(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    exit_code_ = exit_code;
  }
  Wake();
}

void MachineLink::Type(const Keystroke& stroke) {
  std::lock_guard lock(mutex_);
  typed_.push_back(stroke);
}

void MachineLink::Close() { closed_.store(true); }

bool MachineLink::TakeFrame(pc::Frame& into) {
  std::lock_guard lock(mutex_);
  if (!fresh_) return false;
  std::swap(into, newest_);
  fresh_ = false;
  return true;
}

std::optional<int> MachineLink::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

void MachineLink::Say(std::string line) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(line));
}

std::vector<std::string> MachineLink::TakeMessages() {
  std::lock_guard lock(mutex_);
  return std::exchange(messages_, {});
}

void MachineLink::Shown(uint64_t number) {
  if (!keep_times_) return;
  const int64_t now = MicrosecondsNow();
  std::lock_guard lock(mutex_);
  // The frame shown is almost always the last one composed; look back from the end.
  for (auto it = times_.rbegin(); it != times_.rend(); ++it) {
    if (it->number == number) {
      if (it->shown_us < 0) it->shown_us = now;
      break;
    }
  }
}

std::vector<MachineLink::FrameTimes> MachineLink::frame_times() const {
  std::lock_guard lock(mutex_);
  return times_;
}

void MachineLink::Wake() {
  if (!wake_pending_.exchange(true) && wake_) wake_();
}

int64_t MachineLink::MicrosecondsNow() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

}  // namespace host
