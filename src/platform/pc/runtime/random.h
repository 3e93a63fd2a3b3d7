// The run-time's random generator: one 32-bit linear congruential sequence, written down here
// exactly so that a real-mode DOS build of the run-time can produce the same numbers.
#pragma once

#include <cstdint>

namespace pc {

// Each draw first steps the seed, modulo 2^32:
//     seed = seed * 134775813 + 1
// and then scales the seed's high word into 0 .. n - 1:
//     Random(n) = (seed >> 16) * n >> 16        (a 16 x 16 -> 32-bit product, its high word)
// so Random(0) is 0 and the seed steps on every draw, whatever n is. The time-of-day seed
// packs the DOS clock (INT 21h AH=2Ch) as CH:CL:DH:DL = hour, minute, second, hundredths,
// which a DOS build reads straight from CX:DX. Before any seeding the seed is 0.
class RandomGenerator {
 public:
  static constexpr uint32_t Multiplier = 134775813;
  static constexpr uint32_t Increment = 1;

  void Seed(uint32_t seed) { seed_ = seed; }
  uint32_t seed() const { return seed_; }

  uint16_t Next(uint16_t n) {
    seed_ = seed_ * Multiplier + Increment;
    return static_cast<uint16_t>(((seed_ >> 16) * n) >> 16);
  }

  static constexpr uint32_t TimeOfDaySeed(uint8_t hour, uint8_t minute, uint8_t second,
                                          uint8_t hundredths) {
    return (static_cast<uint32_t>(hour) << 24) | (static_cast<uint32_t>(minute) << 16) |
           (static_cast<uint32_t>(second) << 8) | hundredths;
  }

 private:
  uint32_t seed_ = 0;
};

}  // namespace pc
