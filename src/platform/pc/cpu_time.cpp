// The CPU's time in picoseconds: a quarter instruction's length as whole picoseconds and an exact
// remainder, so runs are the same on every host, and a retrace wait's turns counted at once.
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
  quarters_per_ms_ = uint64_t{cycles_per_ms} * cpu_costs::Quarters;
  quarter_ps_ = PicosecondsPerMillisecond / quarters_per_ms_;
  quarter_remainder_ = PicosecondsPerMillisecond % quarters_per_ms_;
  read_delay_quarters_ = cycles_per_ms / ReadDelayDivisor * cpu_costs::Quarters;
  write_delay_quarters_ = cycles_per_ms / WriteDelayDivisor * cpu_costs::Quarters;
}

pc::Picoseconds CpuTime::FirstTurnAtOrAfter(pc::Picoseconds now, pc::Picoseconds change,
                                            uint32_t quarters) {
  if (change <= now) return now;
  // Time in 1 / quarters_per_ms_ ps, where a quarter instruction is exactly 10^9.
  using Wide = unsigned __int128;
  const Wide turn = Wide{quarters} * PicosecondsPerMillisecond;
  const Wide start = Wide{now} * quarters_per_ms_ + remainder_;
  const Wide goal = Wide{change} * quarters_per_ms_;
  const Wide turns = (goal - start + turn - 1) / turn;
  const Wide end = start + turns * turn;
  remainder_ = static_cast<uint64_t>(end % quarters_per_ms_);
  charged_quarters_ += static_cast<uint64_t>(turns) * quarters;
  return static_cast<pc::Picoseconds>(end / quarters_per_ms_);
}

}  // namespace pc
