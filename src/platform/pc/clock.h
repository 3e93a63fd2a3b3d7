// The machine's one clock: picoseconds since power-on, moved by the program's waits and by its
// work, owed as it is done and added up when the clock is read. Real time sleeps at the waits.
#pragma once

#include <chrono>
#include <cstdint>

namespace pc {

using Picoseconds = uint64_t;

constexpr Picoseconds PicosecondsPerMillisecond = 1'000'000'000;
constexpr Picoseconds PicosecondsPerSecond = 1'000'000'000'000;

enum class ClockMode {
  Virtual,   // waits are instant: headless runs and tests, deterministic and fast
  RealTime,  // waits sleep until the wall clock has caught up with the machine's time
};

class Clock {
 public:
  explicit Clock(ClockMode mode = ClockMode::Virtual);

  // The time now, the work owed so far included.
  Picoseconds now() const {
    if (owed_ != 0) [[unlikely]]
      SettleOwed();
    return now_ps_;
  }
  ClockMode mode() const { return mode_; }

  // Moves time forward to `when` (never back). In real time it first sleeps until the wall
  // clock has reached that point of the machine's timeline; a late wake-up costs nothing but
  // lateness, so the program never misses an event by oversleeping.
  void AdvanceTo(Picoseconds when);
  // Moves time to `when`, not before now, without sleeping: the CPU's own work, which catches
  // up with the wall clock at the program's next wait. Nothing may be owed.
  void MoveTo(Picoseconds when) {
    now_ps_ = when;
    owed_limit_ = 0;
  }

  // The CPU's work (CpuTime), in units of which `units_per_ms` make a millisecond: owed one sum
  // at a time, so that a run of work moves the clock once. Time is kept exact, whole
  // picoseconds and the rest in 1 / units_per_ms ps, the same however the work is split.
  void SetWorkRate(uint64_t units_per_ms) { units_per_ms_ = units_per_ms; }
  // Owes `units` more; true once the work owed reaches the limit: the time of an event due.
  bool Owe(uint64_t units) {
    owed_ += units;
    return owed_ >= owed_limit_;
  }
  // The time the work owed reaches, the rest moved on by it and nothing owed any more; the
  // clock itself is not moved, for the caller runs the events due by then first.
  Picoseconds TakeOwed();
  // The work owed may grow until it reaches `when`, the next event's time; any move of the
  // clock or its rest, and any event scheduled, forget the limit (owing then says it is reached).
  void LimitOwedTo(Picoseconds when);
  void ForgetOwedLimit() { owed_limit_ = 0; }
  // The part of a picosecond not yet moved, in 1 / units_per_ms ps (nothing owed).
  uint64_t rest() const {
    now();
    return rest_;
  }
  void SetRest(uint64_t rest) {
    rest_ = rest;
    owed_limit_ = 0;
  }

 private:
  // Wall-clock time of the machine's time point, the one a real-time wait sleeps until.
  std::chrono::steady_clock::time_point WallTimeOf(Picoseconds when) const;
  // Moves the clock by the work owed, when it is read: the owing saw to it that no event falls
  // on the way. Logically const: the time was already that.
  [[gnu::cold, gnu::noinline]] void SettleOwed() const;
  // The picoseconds the work owed takes, the rest moved on by it and nothing owed any more.
  Picoseconds PayOwed() const;

  ClockMode mode_;
  mutable Picoseconds now_ps_ = 0;
  mutable uint64_t owed_ = 0;
  mutable uint64_t rest_ = 0;
  mutable uint64_t owed_limit_ = 0;
  uint64_t units_per_ms_ = 1;
  std::chrono::steady_clock::time_point wall_start_;
};

}  // namespace pc
