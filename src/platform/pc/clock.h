// The machine's one clock: picoseconds since power-on, moved only when the program waits.
// Virtual runs free; real-time sleeps whenever the machine's time is ahead of the wall clock.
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

  Picoseconds now() const { return now_ps_; }
  ClockMode mode() const { return mode_; }

  // Moves time forward to `when` (never back). In real time it first sleeps until the wall
  // clock has reached that point of the machine's timeline; a late wake-up costs nothing but
  // lateness, so the program never misses an event by oversleeping.
  void AdvanceTo(Picoseconds when);
  // Moves time to `when`, not before now, without sleeping: the CPU's own work, which catches
  // up with the wall clock at the program's next wait.
  void MoveTo(Picoseconds when) { now_ps_ = when; }

 private:
  // Wall-clock time of the machine's time point, the one a real-time wait sleeps until.
  std::chrono::steady_clock::time_point WallTimeOf(Picoseconds when) const;

  ClockMode mode_;
  Picoseconds now_ps_ = 0;
  std::chrono::steady_clock::time_point wall_start_;
};

}  // namespace pc
