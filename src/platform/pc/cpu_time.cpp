// The CPU's time in picoseconds: each cost of the table priced once as whole picoseconds and an
// exact rest, so runs are the same on every host, and a retrace wait's turns counted at once.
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
  read_delay_quarters_ = cycles_per_ms / ReadDelayDivisor * cpu_costs::Quarters;
  write_delay_quarters_ = cycles_per_ms / WriteDelayDivisor * cpu_costs::Quarters;
  for (size_t cost = 0; cost < static_cast<size_t>(cpu_costs::Cost::Count); ++cost) {
    const uint32_t quarters = cpu_costs::QuartersOf[cost];
    prices_[cost * Delays + static_cast<size_t>(PortDelay::None)] = PriceOf(quarters, 0);
    prices_[cost * Delays + static_cast<size_t>(PortDelay::Read)] =
        PriceOf(quarters, read_delay_quarters_);
    prices_[cost * Delays + static_cast<size_t>(PortDelay::Write)] =
        PriceOf(quarters, write_delay_quarters_);
  }
}

CpuTime::Price CpuTime::PriceOf(uint64_t quarters, uint64_t delay_quarters) const {
  const uint64_t all = quarters + delay_quarters;
  // A quarter instruction is exactly 10^9 / quarters_per_ms_ ps.
  const unsigned __int128 scaled = static_cast<unsigned __int128>(all) * PicosecondsPerMillisecond;
  return Price{static_cast<uint64_t>(scaled / quarters_per_ms_),
               static_cast<uint64_t>(scaled % quarters_per_ms_), quarters, delay_quarters};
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
  const Wide start = Wide{now} * quarters_per_ms_ + rest_;
  const Wide goal = Wide{change} * quarters_per_ms_;
  const Wide turns = (goal - start + turn - 1) / turn;
  const Wide end = start + turns * turn;
  rest_ = static_cast<uint64_t>(end % quarters_per_ms_);
  return static_cast<pc::Picoseconds>(end / quarters_per_ms_);
}

}  // namespace pc
