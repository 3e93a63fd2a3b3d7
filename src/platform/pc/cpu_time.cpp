// The CPU's time: each cost of the table with its delay in quarter instructions, owed to the
// clock, which keeps the time exact on every host; and a retrace wait's turns counted at once.
#include "platform/pc/cpu_time.h"

#include <stdexcept>

namespace pc {

namespace {
constexpr uint32_t ReadDelayDivisor = 1024;   // DOSBox: cycles / (1024 / 1.0 us)
constexpr uint32_t WriteDelayDivisor = 1365;  // DOSBox: cycles / (1024 / 0.75 us)
}  // namespace

CpuTime::CpuTime(Scheduler& scheduler, uint32_t cycles_per_ms)
    : scheduler_(scheduler), clock_(scheduler.clock()), cycles_per_ms_(cycles_per_ms) {
  if (cycles_per_ms > MaxCycles)
    throw std::invalid_argument("pc::CpuTime: more than 1000000 instructions a millisecond");
  if (!charges()) return;
  quarters_per_ms_ = uint64_t{cycles_per_ms} * cpu_costs::Quarters;
  clock_.SetWorkRate(quarters_per_ms_);
  read_delay_quarters_ = cycles_per_ms / ReadDelayDivisor * cpu_costs::Quarters;
  write_delay_quarters_ = cycles_per_ms / WriteDelayDivisor * cpu_costs::Quarters;
  for (size_t cost = 0; cost < static_cast<size_t>(cpu_costs::Cost::Count); ++cost) {
    for (size_t delay = 0; delay < Delays; ++delay)
      quarters_[cost * Delays + delay] =
          QuartersOf(static_cast<cpu_costs::Cost>(cost), static_cast<PortDelay>(delay));
  }
}

void CpuTime::RunOwedWork() {
  scheduler_.RunUntil(clock_.TakeOwed());
  clock_.LimitOwedTo(scheduler_.next_event());
}

uint32_t CpuTime::QuartersOf(cpu_costs::Cost cost, PortDelay delay) const {
  const uint32_t delays[Delays] = {0, read_delay_quarters_, write_delay_quarters_};
  return cpu_costs::QuartersOf[static_cast<size_t>(cost)] + delays[static_cast<size_t>(delay)];
}

pc::Picoseconds CpuTime::FirstTurnAtOrAfter(pc::Picoseconds now, pc::Picoseconds change,
                                            uint32_t quarters) {
  if (change <= now) return now;
  // Time in 1 / quarters_per_ms_ ps, where a quarter instruction is exactly 10^9.
  using Wide = unsigned __int128;
  const Wide turn = Wide{quarters} * PicosecondsPerMillisecond;
  const Wide start = Wide{now} * quarters_per_ms_ + clock_.rest();
  const Wide goal = Wide{change} * quarters_per_ms_;
  const Wide turns = (goal - start + turn - 1) / turn;
  const Wide end = start + turns * turn;
  clock_.SetRest(static_cast<uint64_t>(end % quarters_per_ms_));
  return static_cast<pc::Picoseconds>(end / quarters_per_ms_);
}

}  // namespace pc
