// The sequencer's registers (3C4h index, 3C5h data): resets, clocking mode with the screen-off
// bit, the map mask, the character maps and the memory mode with chain 4 and odd/even.
#include "platform/pc/vga/vga.h"

#include "platform/pc/unmodelled.h"

namespace pc::vga {

namespace {
constexpr uint8_t EightDotBit = 0x01;
constexpr uint8_t HalfDotClockBit = 0x08;
constexpr uint8_t ScreenOffBit = 0x20;
// The bits with a flag of their own; the rest, D6h, go to clocking_other_bits. A new flag needs
// its bit added here, or the bit would be held twice and could read as set after the flag is
// cleared.
constexpr uint8_t ClockingKnownBits = EightDotBit | HalfDotClockBit | ScreenOffBit;
constexpr uint8_t ExtendedMemoryBit = 0x02;
constexpr uint8_t OddEvenDisableBit = 0x04;
constexpr uint8_t Chain4Bit = 0x08;
}  // namespace

uint8_t Sequencer::ReadData() const {
  switch (index) {
    case seq::Reset: return reset;
    case seq::ClockingMode:
      return static_cast<uint8_t>(clocking_other_bits | (eight_dot_characters ? EightDotBit : 0) |
                                  (half_dot_clock ? HalfDotClockBit : 0) |
                                  (screen_off ? ScreenOffBit : 0));
    case seq::MapMask: return map_mask;
    case seq::CharacterMapSelect: return character_map_select;
    case seq::MemoryMode:
      return static_cast<uint8_t>((extended_memory ? ExtendedMemoryBit : 0) |
                                  (odd_even_disabled ? OddEvenDisableBit : 0) |
                                  (chain4 ? Chain4Bit : 0));
    default:  // no register behind the index
      unmodelled_.Note("Sequencer register", index, "read");
      return 0xFF;
  }
}

// Writes of the map mask have no case here and must be taken before the call.
void Sequencer::WriteOtherData(uint8_t value) {
  switch (index) {
    case seq::Reset: reset = value & 0x03; break;
    case seq::ClockingMode:
      eight_dot_characters = value & EightDotBit;
      half_dot_clock = value & HalfDotClockBit;
      screen_off = value & ScreenOffBit;
      clocking_other_bits = value & static_cast<uint8_t>(~ClockingKnownBits);
      break;
    // Two font numbers of three bits each: TextLookNow takes bits 5, 3 and 2 for font A and bits
    // 4, 1 and 0 for font B.
    case seq::CharacterMapSelect: character_map_select = value & 0x3F; break;
    case seq::MemoryMode:
      extended_memory = value & ExtendedMemoryBit;
      // Matters to CPU writes only with chain 4 off, since WriteTarget tests chain4 first: 02h
      // gives odd/even writes, 06h planar ones and 0Eh chain 4.
      odd_even_disabled = value & OddEvenDisableBit;
      chain4 = value & Chain4Bit;
      break;
    default: unmodelled_.Note("Sequencer register", index, "written"); break;
  }
}

}  // namespace pc::vga
