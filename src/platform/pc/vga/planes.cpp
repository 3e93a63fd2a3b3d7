// Display memory as the CPU sees it: the address decode of chain 4, odd/even and planar
// access, the latches loaded by every read, read modes 0 and 1 and write modes 0-3.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {

constexpr uint32_t PlaneAddressBits = PlaneSize - 1;

// Which planes a CPU access reaches and at which byte of them.
struct Target {
  uint8_t planes;    // bit p: plane p
  uint32_t offset;   // byte within each plane
};

// Chain 4: the address's two low bits pick the plane, and the four bytes of a group share
// one plane address. Odd/even: bit 0 picks the even (0, 2) or odd (1, 3) planes, and the pair
// shares one plane address. Not modelled: the card's substitution of a higher address bit for
// the bits it takes away (the plane byte's low bits stay 0).
Target WriteTarget(uint32_t address, const Sequencer& seq) {
  if (seq.chain4) {
    return {static_cast<uint8_t>(seq.map_mask & (1u << (address & 3))), address & PlaneAddressBits & ~3u};
  }
  if (!seq.odd_even_disabled) {
    const uint8_t pair = (address & 1) ? 0x0A : 0x05;
    return {static_cast<uint8_t>(seq.map_mask & pair), address & PlaneAddressBits & ~1u};
  }
  return {seq.map_mask, address & PlaneAddressBits};
}

uint8_t RotateRight(uint8_t value, uint8_t count) {
  return static_cast<uint8_t>((value >> count) | (value << ((8 - count) & 7)));
}

uint8_t Combine(LogicalOperation operation, uint8_t data, uint8_t latch) {
  switch (operation) {
    case LogicalOperation::Replace: return data;
    case LogicalOperation::And: return data & latch;
    case LogicalOperation::Or: return data | latch;
    case LogicalOperation::Xor: return data ^ latch;
  }
  return data;
}

uint8_t Expand(uint8_t bits, int plane) { return (bits >> plane) & 1 ? 0xFF : 0x00; }

}  // namespace

uint8_t Planes::ReadThroughPipeline(uint32_t address, const Sequencer& seq,
                                    const GraphicsController& gc) {
  uint32_t offset = address & PlaneAddressBits;
  uint8_t read_plane = gc.read_map;
  if (seq.chain4) {
    read_plane = address & 3;
    offset &= ~3u;
  } else if (gc.host_odd_even) {
    read_plane = static_cast<uint8_t>((gc.read_map & 2) | (address & 1));
    offset &= ~1u;
  }
  for (int p = 0; p < 4; ++p) latch[p] = plane[p][offset];
  if (gc.read_mode == 0) return latch[read_plane];

  // Read mode 1: a 1 for each pixel whose colour matches the compare value in the planes
  // that the don't-care register keeps.
  uint8_t differ = 0;
  for (int p = 0; p < 4; ++p) {
    if ((gc.colour_dont_care >> p) & 1) differ = static_cast<uint8_t>(differ | (latch[p] ^ Expand(gc.colour_compare, p)));
  }
  return static_cast<uint8_t>(~differ);
}

void Planes::WriteThroughPipeline(uint32_t address, uint8_t value, const Sequencer& seq,
                                  const GraphicsController& gc) {
  const Target target = WriteTarget(address, seq);
  if (target.planes == 0) return;

  // Write mode 1, the latch copy: the enabled planes take the latches as the last read left them.
  if (gc.write_mode == 1) {
    for (int p = 0; p < 4; ++p) {
      if ((target.planes >> p) & 1) plane[p][target.offset] = latch[p];
    }
    return;
  }

  const uint8_t rotated = RotateRight(value, gc.rotate_count);
  for (int p = 0; p < 4; ++p) {
    if (!((target.planes >> p) & 1)) continue;
    uint8_t data = 0;
    uint8_t mask = gc.bit_mask;
    switch (gc.write_mode) {
      case 0: data = (gc.enable_set_reset >> p) & 1 ? Expand(gc.set_reset, p) : rotated; break;
      case 2: data = Expand(value, p); break;
      case 3:
        data = Expand(gc.set_reset, p);
        mask = rotated & gc.bit_mask;
        break;
    }
    const uint8_t combined = Combine(gc.operation, data, latch[p]);
    plane[p][target.offset] = static_cast<uint8_t>((combined & mask) | (latch[p] & ~mask));
  }
}

}  // namespace pc::vga
