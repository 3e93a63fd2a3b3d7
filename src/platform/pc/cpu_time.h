// The CPU's time: the clock moves by what the program's work costs, in instructions of the DOS
// build at a fixed count a millisecond (DOSBox's `cycles`), with DOSBox's delay per port access.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/cpu_costs.h"
#include "platform/pc/scheduler.h"

namespace pc {

constexpr uint32_t DefaultCycles = 3000;  // DOSBox's default: 3000 instructions a millisecond
constexpr uint32_t NoCpuTime = 0;         // the program's work takes no time, only its waits
constexpr uint32_t MaxCycles = 1'000'000;

// A port access's delay on top of its instructions.
enum class PortDelay : uint8_t { None, Read, Write };

class CpuTime {
 public:
  CpuTime(Scheduler& scheduler, uint32_t cycles_per_ms);
  CpuTime(const CpuTime&) = delete;
  CpuTime& operator=(const CpuTime&) = delete;

  uint32_t cycles_per_ms() const { return cycles_per_ms_; }
  bool charges() const { return cycles_per_ms_ != NoCpuTime; }

  // Moves the clock by the cost `cost` of the table, with the port delay `delay`, through the
  // events due on the way; the clock waits for no wall clock here (the waits do that).
  [[gnu::always_inline]] void Charge(cpu_costs::Cost cost, PortDelay delay = PortDelay::None) {
    Charge(prices_[Index(cost, delay)]);
  }
  // Moves the clock by `quarters` quarter instructions: for costs that grow with a count. The
  // last count's price is kept: the latch copy moves rows of one length again and again.
  void ChargeQuarters(uint64_t quarters) {
    if (quarters != counted_.quarters) counted_ = PriceOf(quarters, 0);
    Charge(counted_);
  }

  // DOSBox holds the CPU for cycles / 1024 instructions at each port read and cycles / 1365 at
  // each write (its 1 us and 0.75 us I/O delays), a word access counting once.
  uint32_t read_delay() const { return read_delay_quarters_; }
  uint32_t write_delay() const { return write_delay_quarters_; }
  uint32_t QuartersOf(cpu_costs::Cost cost, PortDelay delay = PortDelay::None) const;

  // A retrace wait polls in a loop of `quarters` a turn, each turn's read seeing the status at
  // its time: the time of the first turn at or after `change`, the clock's fraction moved on as
  // that many turns move it. `now` is the time of the turn just made.
  pc::Picoseconds FirstTurnAtOrAfter(pc::Picoseconds now, pc::Picoseconds change,
                                     uint32_t quarters);

  // The instructions (in quarters) of the program's work since power-on, as charged: its
  // retrace waits' turns and DOSBox's port delays left out.
  uint64_t work_quarters() const { return work_quarters_; }
  // Takes a retrace wait's turn charged as work out of it again.
  void CountAsWaiting(uint64_t quarters) { work_quarters_ -= quarters; }

 private:
  // A cost as time: whole picoseconds and the rest in 1 / quarters_per_ms_ ps, below one.
  struct Price {
    uint64_t ps = 0;
    uint64_t rest = 0;
    uint64_t quarters = 0;
    uint64_t delay_quarters = 0;
  };
  static constexpr size_t Delays = 3;
  static size_t Index(cpu_costs::Cost cost, PortDelay delay) {
    return static_cast<size_t>(cost) * Delays + static_cast<size_t>(delay);
  }
  Price PriceOf(uint64_t quarters, uint64_t delay_quarters) const;
  [[gnu::always_inline]] void Charge(const Price& price) {
    if (!charges()) return;
    work_quarters_ += price.quarters;
    rest_ += price.rest;
    const bool carry = rest_ >= quarters_per_ms_;
    rest_ -= carry ? quarters_per_ms_ : 0;
    scheduler_.RunUntil(clock_.now() + price.ps + carry);
  }

  Scheduler& scheduler_;
  const Clock& clock_;
  uint32_t cycles_per_ms_;
  uint64_t quarters_per_ms_ = 1;
  uint64_t rest_ = 0;  // the clock's part of a picosecond not yet moved, in 1 / quarters_per_ms_
  uint32_t read_delay_quarters_ = 0;
  uint32_t write_delay_quarters_ = 0;
  std::array<Price, static_cast<size_t>(cpu_costs::Cost::Count) * Delays> prices_{};
  uint64_t work_quarters_ = 0;
  Price counted_;
};

}  // namespace pc
