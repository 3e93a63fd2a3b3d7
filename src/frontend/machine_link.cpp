// The link between a frontend and its run: a one-frame mailbox, a key queue typed at each
// retrace, and the park that holds the program at a retrace or a frame until the frontend asks.
#include "frontend/machine_link.h"

#include <ostream>
#include <utility>

#include "platform/pc/machine.h"

namespace frontend {

MachineLink::MachineLink(std::optional<uint8_t> host_locks, Hooks hooks)
    : hooks_(std::move(hooks)), host_locks_(host_locks) {}

void MachineLink::RunUntilTime(pc::Picoseconds due) {
  {
    std::lock_guard lock(mutex_);
    goal_ = Goal::Time;
    due_ps_ = due;
    ++asked_;
  }
  changed_.notify_all();
}

void MachineLink::RunUntilFrame(uint64_t number) {
  {
    std::lock_guard lock(mutex_);
    goal_ = Goal::Frame;
    due_frame_ = number;
    ++asked_;
  }
  changed_.notify_all();
}

void MachineLink::RunFreely() {
  {
    std::lock_guard lock(mutex_);
    goal_ = Goal::Free;
    ++asked_;
  }
  changed_.notify_all();
}

void MachineLink::WaitUntilParked() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return parked_ == asked_ || exit_code_.has_value(); });
}

void MachineLink::Type(const pc::Keystroke& stroke) {
  std::lock_guard lock(mutex_);
  typed_.push_back(stroke);
}

void MachineLink::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_.store(true);
    ++asked_;
  }
  changed_.notify_all();
}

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

void MachineLink::Ended(int exit_code) {
  {
    std::lock_guard lock(mutex_);
    exit_code_ = exit_code;
  }
  changed_.notify_all();
  Wake();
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

void MachineLink::BeforeProgram(pc::Machine& machine, host::RunReport& /*report*/) {
  if (host_locks_) machine.keyboard.StartWithLocks(*host_locks_);
  machine_ = &machine;
  leds_.store(machine.keyboard.leds());
}

std::optional<int> MachineLink::PendingStop() {
  if (stop_.load()) return 0;
  return std::nullopt;
}

// The retrace has started, so the frame it ends with comes after this moment: if the moment is
// past what the frontend asked for, the frame on show is the newest due, and the program parks.
void MachineLink::OnRetraceStart(uint64_t /*number*/) {
  ParkWhileAtGoal();
  if (stop_.load()) throw pc::MachineStopped{0};
  std::vector<pc::Keystroke> typed;
  std::vector<std::string> messages;
  {
    std::lock_guard lock(mutex_);
    typed.swap(typed_);
    messages.swap(messages_);
  }
  if (machine_ == nullptr) return;
  for (const pc::Keystroke& stroke : typed) machine_->keyboard.Type(stroke);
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
  frame_number_.store(frame.number);
  Wake();
  ParkWhileAtGoal();
}

void MachineLink::OnLedsChanged(uint8_t leds, uint64_t /*frame*/) {
  leds_.store(leds);
  Wake();
}

bool MachineLink::AtGoalLocked() const {
  switch (goal_) {
    case Goal::Frame: return frame_number_.load() >= due_frame_;
    case Goal::Time: return machine_ != nullptr && machine_->clock.now() > due_ps_;
    case Goal::Free: return false;
  }
  return false;
}

// Parks until the frontend asks for more; an ask for nothing new just parks again.
void MachineLink::ParkWhileAtGoal() {
  if (machine_ != nullptr) machine_time_.store(machine_->clock.now());
  std::unique_lock lock(mutex_);
  while (!stop_.load() && AtGoalLocked()) {
    const uint64_t parked_for = asked_;
    parked_ = parked_for;
    lock.unlock();
    changed_.notify_all();
    Wake();
    if (hooks_.park) {
      hooks_.park();
      lock.lock();
    } else {
      lock.lock();
      changed_.wait(lock, [&] { return asked_ != parked_for; });
    }
  }
}

void MachineLink::Wake() {
  if (!wake_pending_.exchange(true) && hooks_.wake) hooks_.wake();
}

int64_t MachineLink::MicrosecondsNow() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

}  // namespace frontend
