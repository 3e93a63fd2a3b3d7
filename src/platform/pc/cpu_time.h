// The CPU's time: the clock moves by what the program's work costs, in instructions of the DOS
// build at a fixed count a millisecond (DOSBox's `cycles`), with DOSBox's delay per port access.
#pragma once

#include <cstdint>

#include "platform/pc/scheduler.h"

namespace pc {

constexpr uint32_t DefaultCycles = 3000;  // DOSBox's default: 3000 instructions a millisecond
constexpr uint32_t NoCpuTime = 0;         // the program's work takes no time, only its waits
constexpr uint32_t MaxCycles = 1'000'000;

class CpuTime {
 public:
  CpuTime(Scheduler& scheduler, uint32_t cycles_per_ms);
  CpuTime(const CpuTime&) = delete;
  CpuTime& operator=(const CpuTime&) = delete;

  uint32_t cycles_per_ms() const { return cycles_per_ms_; }
  bool charges() const { return cycles_per_ms_ != NoCpuTime; }

  // Moves the clock by `quarters` quarter instructions, through the events due on the way.
  void Charge(uint32_t quarters) {
    if (!charges()) return;
    charged_quarters_ += quarters;
    scheduler_.WaitUntil(scheduler_.now() + Duration(quarters));
  }
  // DOSBox holds the CPU for cycles / 1024 instructions at each port read and cycles / 1365 at
  // each write (its 1 us and 0.75 us I/O delays), a word access counting once.
  uint32_t read_delay() const { return read_delay_quarters_; }
  uint32_t write_delay() const { return write_delay_quarters_; }

  // The time `quarters` quarter instructions take from now: the clock's fraction of a
  // picosecond is kept, in 1 / (quarters a millisecond) ps, so costs add up exactly.
  pc::Picoseconds Duration(uint32_t quarters) {
    pc::Picoseconds whole = uint64_t{quarters} * quarter_ps_;
    remainder_ += uint64_t{quarters} * quarter_remainder_;
    if (remainder_ >= quarters_per_ms_) {
      whole += remainder_ / quarters_per_ms_;
      remainder_ %= quarters_per_ms_;
    }
    return whole;
  }

  // A retrace wait polls in a loop of `quarters` a turn, each turn's read seeing the status at
  // its time: the time of the first turn at or after `change`, the clock's fraction moved on as
  // that many turns move it. `now` is the time of the turn just made.
  pc::Picoseconds FirstTurnAtOrAfter(pc::Picoseconds now, pc::Picoseconds change,
                                     uint32_t quarters);

  uint64_t charged_quarters() const { return charged_quarters_; }

 private:
  Scheduler& scheduler_;
  uint32_t cycles_per_ms_;
  uint64_t quarters_per_ms_ = 1;
  uint64_t quarter_ps_ = 0;         // whole picoseconds of a quarter instruction
  uint64_t quarter_remainder_ = 0;  // and the rest, in 1 / quarters_per_ms_ ps
  uint64_t remainder_ = 0;          // the clock's part of a picosecond not yet moved, alike
  uint32_t read_delay_quarters_ = 0;
  uint32_t write_delay_quarters_ = 0;
  uint64_t charged_quarters_ = 0;
};

}  // namespace pc
