// The CPU's time in picoseconds: a quarter instruction's length in 32.32 fixed point, so runs are
// the same on every host, and the retrace wait's turns counted at once instead of made one by one.
#include "platform/pc/cpu_time.h"

#include <stdexcept>

#include "platform/pc/cpu_costs.h"

namespace pc {

namespace {
constexpr uint32_t ReadDelayDivisor = 1024;   // DOSBox: cycles / (1024 / 1.0 us)
constexpr uint32_t WriteDelayDivisor = 1365;  // DOSBox: cycles / (1024 / 0.75 us)
}  // namespace

CpuTime::CpuTime(Scheduler& scheduler, uint32_t cycles_per_ms)
    : scheduler_(scheduler), cycles_per_ms_(cycles_per_ms) {
  if (cycles_per_ms > MaxCycles)
    throw std::invalid_argument("pc::CpuTime: more than 1000000 instructions a millisecond");
  if (!charges()) return;
  const uint64_t quarters_per_ms = uint64_t{cycles_per_ms} * cpu_costs::Quarters;
  quarter_ps_ = PicosecondsPerMillisecond / quarters_per_ms;
  quarter_fraction_ = ((PicosecondsPerMillisecond % quarters_per_ms) << 32) / quarters_per_ms;
  read_delay_quarters_ = cycles_per_ms / ReadDelayDivisor * cpu_costs::Quarters;
  write_delay_quarters_ = cycles_per_ms / WriteDelayDivisor * cpu_costs::Quarters;
}

pc::Picoseconds CpuTime::FirstTurnAtOrAfter(pc::Picoseconds now, pc::Picoseconds change,
                                            uint32_t quarters) {
  if (change <= now) return now;
  // Time in 2^-32 ps: a turn is quarters * (quarter_ps_ + quarter_fraction_ / 2^32).
  using Wide = unsigned __int128;
  const Wide turn = Wide{quarters} * ((Wide{quarter_ps_} << 32) + quarter_fraction_);
  const Wide start = (Wide{now} << 32) + fraction_;
  const Wide goal = Wide{change} << 32;
  const Wide turns = (goal - start + turn - 1) / turn;
  const Wide end = start + turns * turn;
  fraction_ = static_cast<uint64_t>(end & 0xFFFF'FFFF);
  charged_quarters_ += static_cast<uint64_t>(turns) * quarters;
  return static_cast<pc::Picoseconds>(end >> 32);
}

}  // namespace pc
