// Display memory as the CPU sees it: the address decode of chain 4, odd/even and planar
// access, the latches loaded by every read, read modes 0 and 1 and write modes 0-3.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {

constexpr uint32_t PlaneAddressBits = PlaneSize - 1;
constexpr uint32_t EveryPlane = 0x01010101;  // a byte times this: the byte in all four planes

// Which planes a CPU access reaches and at which byte of them.
struct Target {
  uint8_t planes;   // bit p: plane p
  uint32_t offset;  // byte within each plane
};

// Chain 4: the address's two low bits pick the plane, and the four bytes of a group share
// one plane address. Odd/even: bit 0 picks the even (0, 2) or odd (1, 3) planes, and the pair
// shares one plane address. Not modelled: the card's substitution of a higher address bit for
// the bits it takes away (the plane byte's low bits stay 0).
Target WriteTarget(uint32_t address, const Sequencer& seq) {
  if (seq.chain4()) {
    return {static_cast<uint8_t>(seq.map_mask() & (1u << (address & 3))),
            address & PlaneAddressBits & ~3u};
  }
  if (!seq.odd_even_disabled()) {
    const uint8_t pair = (address & 1) ? 0x0A : 0x05;
    return {static_cast<uint8_t>(seq.map_mask() & pair), address & PlaneAddressBits & ~1u};
  }
  return {seq.map_mask(), address & PlaneAddressBits};
}

uint8_t RotateRight(uint8_t value, uint8_t count) {
  return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

uint32_t Combine(LogicalOperation operation, uint32_t data, uint32_t latch) {
  switch (operation) {
    case LogicalOperation::Replace: return data;
    case LogicalOperation::And: return data & latch;
    case LogicalOperation::Or: return data | latch;
    case LogicalOperation::Xor: return data ^ latch;
  }
  return data;
}

}  // namespace

void Planes::FillPlane(int plane, uint8_t value) {
  for (uint32_t offset = 0; offset < PlaneSize; ++offset) SetByte(plane, offset, value);
}

uint8_t Planes::ReadThroughPipeline(uint32_t address, const Sequencer& seq,
                                    const GraphicsController& gc) {
  uint32_t offset = address & PlaneAddressBits;
  uint8_t read_plane = gc.read_map();
  if (seq.chain4()) {
    read_plane = address & 3;
    offset &= ~3u;
  } else if (gc.host_odd_even()) {
    read_plane = static_cast<uint8_t>((gc.read_map() & 2) | (address & 1));
    offset &= ~1u;
  }
  latch_ = words_[offset];
  if (gc.read_mode() == 0) return Latch(read_plane);

  // Read mode 1: a 1 for each pixel whose colour matches the compare value in the planes
  // that the don't-care register keeps.
  uint32_t differ =
      (latch_ ^ PlaneByteMask(gc.colour_compare())) & PlaneByteMask(gc.colour_dont_care());
  differ |= differ >> 16;
  differ |= differ >> 8;
  return static_cast<uint8_t>(~differ);
}

void Planes::WriteThroughPipeline(uint32_t address, uint8_t value, const Sequencer& seq,
                                  const GraphicsController& gc) {
  const Target target = WriteTarget(address, seq);
  if (target.planes == 0) return;
  uint32_t& word = words_[target.offset];
  const uint32_t enabled = PlaneByteMask(target.planes);

  // Write mode 1, the latch copy: the enabled planes take the latches as the last read left them.
  if (gc.write_mode() == 1) {
    word = (word & ~enabled) | (latch_ & enabled);
    return;
  }

  const uint32_t rotated = RotateRight(value, gc.rotate_count()) * EveryPlane;
  const uint32_t set_reset = PlaneByteMask(gc.set_reset());
  uint32_t data = 0;
  uint32_t mask = gc.bit_mask() * EveryPlane;
  switch (gc.write_mode()) {
    case 0: {
      const uint32_t from_set_reset = PlaneByteMask(gc.enable_set_reset());
      data = (set_reset & from_set_reset) | (rotated & ~from_set_reset);
      break;
    }
    case 2: data = PlaneByteMask(value); break;
    case 3:
      data = set_reset;
      mask &= rotated;
      break;
  }
  const uint32_t combined = Combine(gc.operation(), data, latch_);
  const uint32_t written = (combined & mask) | (latch_ & ~mask);
  word = (word & ~enabled) | (written & enabled);
}

}  // namespace pc::vga
