// The machine's clock and its pacing against the wall clock.
// Only the real-time mode ever sleeps; the virtual mode just moves the number.
#include "platform/pc/clock.h"

#include <thread>

namespace pc {

Clock::Clock(ClockMode mode) : mode_(mode), wall_start_(std::chrono::steady_clock::now()) {}

void Clock::AdvanceTo(Picoseconds when) {
  const Picoseconds at = now();
  owed_limit_ = 0;
  if (when <= at) return;
  if (mode_ == ClockMode::RealTime) std::this_thread::sleep_until(WallTimeOf(when));
  now_ps_ = when;
}

Picoseconds Clock::PayOwed() const {
  // In 1 / units_per_ms_ ps, where a unit is exactly 10^9.
  using Wide = unsigned __int128;
  const Wide ahead = Wide{owed_} * PicosecondsPerMillisecond + rest_;
  owed_ = 0;
  rest_ = static_cast<uint64_t>(ahead % units_per_ms_);
  return static_cast<Picoseconds>(ahead / units_per_ms_);
}

Picoseconds Clock::TakeOwed() {
  owed_limit_ = 0;
  return now_ps_ + PayOwed();
}

void Clock::SettleOwed() const {
  // The limit was counted from the time before: less what is paid, it still falls on the event.
  owed_limit_ = owed_limit_ > owed_ ? owed_limit_ - owed_ : 0;
  now_ps_ += PayOwed();
}

void Clock::LimitOwedTo(Picoseconds when) {
  // The least work whose time reaches `when`: rest + owed * 10^9 >= (when - now) * units_per_ms.
  using Wide = unsigned __int128;
  const Picoseconds at = now();
  if (when <= at) {
    owed_limit_ = 0;
    return;
  }
  const Wide goal = Wide{when - at} * units_per_ms_ - rest_;
  const Wide units = (goal + PicosecondsPerMillisecond - 1) / PicosecondsPerMillisecond;
  owed_limit_ = units > ~uint64_t{0} ? ~uint64_t{0} : static_cast<uint64_t>(units);
}

std::chrono::steady_clock::time_point Clock::WallTimeOf(Picoseconds when) const {
  return wall_start_ + std::chrono::nanoseconds(when / 1000);
}

}  // namespace pc
