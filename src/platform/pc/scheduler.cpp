// The event queue's upkeep: events taken off when cancelled or when their time has come, and
// the next one run with the clock at its time.
#include "platform/pc/scheduler.h"

#include <stdexcept>

namespace pc {

void Scheduler::TooManyEvents() {
  throw std::length_error("pc::Scheduler: more pending events than it holds");
}

template <typename Match>
bool Scheduler::Remove(Match match) {
  size_t kept = 0;
  for (size_t i = 0; i < count_; ++i) {
    if (!match(pending_[i])) pending_[kept++] = pending_[i];
  }
  const bool removed = kept != count_;
  count_ = kept;
  next_ps_ = count_ != 0 ? pending_[count_ - 1].when : Never;
  return removed;
}

bool Scheduler::Cancel(TimedDevice& device, uint8_t event) {
  return Remove([&](const Pending& p) { return p.device == &device && p.event == event; });
}

bool Scheduler::Cancel(TimedDevice& device) {
  return Remove([&](const Pending& p) { return p.device == &device; });
}

// The event leaves the queue before its device runs it, so the queue is whole again when the
// device schedules its next event or an observer stops the machine.
void Scheduler::RunNext() {
  const Pending due = pending_[--count_];
  next_ps_ = count_ != 0 ? pending_[count_ - 1].when : Never;
  clock_.AdvanceTo(due.when);
  due.device->RunEvent(due.event);
}

}  // namespace pc
