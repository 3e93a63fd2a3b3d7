// The machine's one queue of timed device events and the wait that moves its clock: time goes
// from event to event, each run by its device at its own time, before it reaches the wait's end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/pc/clock.h"

namespace pc {

// A device with events in time (the VGA's retrace start and end). The scheduler runs each at
// the time the device gave; the device tells its events apart by the number it gave with them.
class TimedDevice {
 public:
  // Runs at the event's time, once the queue no longer holds it. The device does its own
  // bookkeeping first, its next event scheduled included, before any observer of it runs: an
  // observer may stop the machine by throwing (MachineStopped).
  virtual void RunEvent(uint8_t event) = 0;

 protected:
  ~TimedDevice() = default;
};

// A handful of pending events kept in time order in a small array: the machine has few
// devices, each with an event or two ahead, so a sorted array beats a heap.
class Scheduler {
 public:
  explicit Scheduler(Clock& clock) : clock_(clock) {}
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  const Clock& clock() const { return clock_; }
  Clock& clock() { return clock_; }
  Picoseconds now() const { return clock_.now(); }
  // The time of the next event, or the end of time when there is none.
  Picoseconds next_event() const { return next_ps_; }

  // `device`'s `event` runs at `when`, which is not before now. Events due at the same time
  // run in the order they were scheduled.
  void Schedule(Picoseconds when, TimedDevice& device, uint8_t event) {
    if (count_ == Capacity) TooManyEvents();
    // The events due by `when` move up one place, to run before it.
    size_t at = count_;
    for (; at > 0 && pending_[at - 1].when <= when; --at) pending_[at] = pending_[at - 1];
    pending_[at] = Pending{when, &device, event};
    ++count_;
    next_ps_ = pending_[count_ - 1].when;
    clock_.ForgetOwedLimit();  // the work owed may now reach an event sooner
  }
  // Takes `device`'s pending `event` off the queue, or all of its events; true if there was any.
  bool Cancel(TimedDevice& device, uint8_t event);
  bool Cancel(TimedDevice& device);

  // The only way the machine's time moves: to `when`, through every event due by then, each
  // run with the clock at its own time. Inline for the retrace polls, which mostly find no
  // event before their end.
  void WaitUntil(Picoseconds when) {
    while (next_ps_ <= when && count_ != 0) RunNext();
    clock_.AdvanceTo(when);
  }
  // The same for the CPU's work: the events on the way run at their times, but the clock does
  // not wait for the wall clock at `when` itself. Nothing may be owed.
  [[gnu::always_inline]] void RunUntil(Picoseconds when) {
    while (next_ps_ <= when && count_ != 0) RunNext();
    clock_.MoveTo(when);
  }

 private:
  struct Pending {
    Picoseconds when;
    TimedDevice* device;
    uint8_t event;
  };
  static constexpr size_t Capacity = 8;
  static constexpr Picoseconds Never = ~Picoseconds{0};

  // Out of line, so that the wait inlined in a status poll stays a compare where no event
  // is due.
  [[gnu::noinline]] void RunNext();
  [[noreturn]] static void TooManyEvents();
  template <typename Match>
  bool Remove(Match match);

  Clock& clock_;
  // pending_[0 .. count_ - 1], latest first: the next event to run is the last, taken off
  // without moving the others.
  std::array<Pending, Capacity> pending_{};
  size_t count_ = 0;
  Picoseconds next_ps_ = Never;  // pending_[count_ - 1].when, or Never when empty
};

}  // namespace pc
