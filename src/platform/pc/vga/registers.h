// A register unit's bytes as the card holds them: one byte an index, of which a write keeps
// only the bits the card has, and the fields as named views of those bytes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace pc::vga {

// A field of one register: the bits `mask` (contiguous) of register `index`.
struct Field {
  uint8_t index;
  uint8_t mask;
};

// The registers of a unit with `Count` indices. Per index, the bits it holds: a write keeps
// those, a read returns them with 0 for the rest. An index past the table has no register.
template <size_t Count>
class RegisterBytes {
 public:
  using Table = std::array<uint8_t, Count>;
  constexpr RegisterBytes(const Table& writable, const Table& power_on)
      : bytes_(power_on), writable_(writable) {}

  static constexpr bool Holds(uint8_t index) { return index < Count; }
  uint8_t operator[](uint8_t index) const { return bytes_[index]; }
  void Write(uint8_t index, uint8_t value) { bytes_[index] = value & writable_[index]; }
  // Only the bits `mask` of the register take the value's bits.
  void WriteBits(uint8_t index, uint8_t mask, uint8_t value) {
    bytes_[index] = static_cast<uint8_t>((bytes_[index] & ~mask) | (value & mask));
  }

  // A field's value, shifted down to bit 0, and a one-bit field as a flag.
  uint8_t Get(Field field) const {
    return static_cast<uint8_t>((bytes_[field.index] & field.mask) >> std::countr_zero(field.mask));
  }
  bool On(Field field) const { return (bytes_[field.index] & field.mask) != 0; }
  // A count of up to ten bits: its low byte a register of its own, bits 8 and 9 one bit each
  // of other registers.
  uint16_t Wide(uint8_t low, Field bit8, Field bit9) const {
    return static_cast<uint16_t>(bytes_[low] | (On(bit8) ? 0x100 : 0) | (On(bit9) ? 0x200 : 0));
  }

 private:
  Table bytes_;
  Table writable_;
};

}  // namespace pc::vga
