// The machine's clock and its pacing against the wall clock.
// Only the real-time mode ever sleeps; the virtual mode just moves the number.
#include "platform/pc/clock.h"

#include <thread>

namespace pc {

Clock::Clock(ClockMode mode) : mode_(mode), wall_start_(std::chrono::steady_clock::now()) {}

void Clock::AdvanceTo(Picoseconds when) {
  if (when <= now_ps_) return;
  if (mode_ == ClockMode::RealTime) std::this_thread::sleep_until(WallTimeOf(when));
  now_ps_ = when;
}

std::chrono::steady_clock::time_point Clock::WallTimeOf(Picoseconds when) const {
  return wall_start_ + std::chrono::nanoseconds(when / 1000);
}

}  // namespace pc
