// The attribute controller (3C0h write, 3C1h read): the address/data flip-flop, the palette
// address source bit of the index, the 16 palette registers, mode control and pel panning.
#include "platform/pc/vga/vga.h"

#include "platform/pc/unmodelled.h"

namespace pc::vga {

namespace {
// Index and data bytes arrive through the one Write, which takes them in turn as expecting_index
// says. The index chosen by the last index byte then serves both the next data byte and ReadData.
// Reads change neither the index nor whose turn it is. Values are masked on the way in, so a read
// returns what was kept, not always what was written.
constexpr uint8_t IndexBits = 0x1F;
constexpr uint8_t PaletteBits = 0x3F;
constexpr uint8_t ModeGraphics = 0x01;
constexpr uint8_t ModeMonochrome = 0x02;
constexpr uint8_t ModeLineGraphics = 0x04;
constexpr uint8_t ModeBlink = 0x08;
constexpr uint8_t ModePanningCompatibility = 0x20;
constexpr uint8_t ModeEightBitColour = 0x40;
constexpr uint8_t ModePaletteBits54 = 0x80;
constexpr uint8_t PaletteCount = 16;

uint8_t BitIf(bool on, uint8_t bit) { return on ? bit : 0; }
}  // namespace

uint8_t AttributeController::ReadIndex() const {
  return static_cast<uint8_t>(index | BitIf(palette_address_source, attr::PaletteAddressSource));
}

uint8_t AttributeController::ReadData() const {
  if (index < PaletteCount) return palette[index];
  switch (index) {
    case attr::ModeControl:
      // The register is rebuilt from its separate flags, and bit 4 has none: after FFh is written,
      // EFh is read.
      return static_cast<uint8_t>(BitIf(graphics, ModeGraphics) |
                                  BitIf(monochrome, ModeMonochrome) |
                                  BitIf(line_graphics, ModeLineGraphics) | BitIf(blink, ModeBlink) |
                                  BitIf(panning_compatibility, ModePanningCompatibility) |
                                  BitIf(eight_bit_colour, ModeEightBitColour) |
                                  BitIf(palette_bits_54_select, ModePaletteBits54));
    case attr::OverscanColour: return overscan_colour;
    case attr::ColourPlaneEnable: return colour_plane_enable;
    case attr::HorizontalPelPanning: return pel_panning;
    case attr::ColourSelect: return colour_select;
    default:  // no register behind the index
      unmodelled_.Note("Attribute Controller register", index, "read");
      return 0xFF;
  }
}

void AttributeController::Write(uint8_t value) {
  if (expecting_index) {
    index = value & IndexBits;
    palette_address_source = value & attr::PaletteAddressSource;
    expecting_index = false;
    return;
  }
  // The turn passes back before the index is examined, so a data byte for an index with no
  // register is still used up and the next byte is taken as an index. Writing 05h then 7Fh selects
  // palette register 5 and stores 3Fh there.
  expecting_index = true;
  if (index < PaletteCount) {
    palette[index] = value & PaletteBits;
    return;
  }
  switch (index) {
    case attr::ModeControl:
      graphics = value & ModeGraphics;
      monochrome = value & ModeMonochrome;
      line_graphics = value & ModeLineGraphics;
      blink = value & ModeBlink;
      panning_compatibility = value & ModePanningCompatibility;
      eight_bit_colour = value & ModeEightBitColour;
      palette_bits_54_select = value & ModePaletteBits54;
      break;
    case attr::OverscanColour: overscan_colour = value; break;
    // Only the low four bits are kept here and in the two registers below, so 1Fh reads back as
    // 0Fh; the overscan colour keeps all eight.
    case attr::ColourPlaneEnable: colour_plane_enable = value & 0x0F; break;
    case attr::HorizontalPelPanning: pel_panning = value & 0x0F; break;
    case attr::ColourSelect: colour_select = value & 0x0F; break;
    default: unmodelled_.Note("Attribute Controller register", index, "written"); break;
  }
}

}  // namespace pc::vga
