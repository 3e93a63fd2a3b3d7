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
  // events due on the way; the clock waits for no wall clock here (the waits do). The work is
  // owed to the clock, which adds it up when it is read or an event falls due: a charge is a sum.
  [[gnu::always_inline]] void Charge(cpu_costs::Cost cost, PortDelay delay = PortDelay::None) {
    if (!charges()) return;
    work_quarters_ += cpu_costs::QuartersOf[static_cast<size_t>(cost)];
    if (clock_.Owe(quarters_[Index(cost, delay)])) [[unlikely]]
      RunOwedWork();
  }
  // Moves the clock by `quarters` quarter instructions: for costs that grow with a count.
  [[gnu::always_inline]] void ChargeQuarters(uint64_t quarters) {
    if (!charges()) return;
    work_quarters_ += quarters;
    if (clock_.Owe(quarters)) [[unlikely]]
      RunOwedWork();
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
  static constexpr size_t Delays = 3;
  static size_t Index(cpu_costs::Cost cost, PortDelay delay) {
    return static_cast<size_t>(cost) * Delays + static_cast<size_t>(delay);
  }
  // The clock moved by the work owed, through the events due by then, and the next limit set.
  [[gnu::noinline]] void RunOwedWork();

  Scheduler& scheduler_;
  Clock& clock_;
  uint32_t cycles_per_ms_;
  uint64_t quarters_per_ms_ = 1;
  uint32_t read_delay_quarters_ = 0;
  uint32_t write_delay_quarters_ = 0;
  // Each cost of the table with each delay, in quarters: what a charge owes the clock.
  std::array<uint32_t, static_cast<size_t>(cpu_costs::Cost::Count) * Delays> quarters_{};
  uint64_t work_quarters_ = 0;
};

}  // namespace pc
