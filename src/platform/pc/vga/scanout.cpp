// Frame composition from the latched start address, addressing mode, row pitch, pel panning,
// palette and DAC. Not modelled: the line compare split, preset row scan, text panning, underline.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/pc/unmodelled.h"
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {

constexpr uint32_t FontMapOffsets[8] = {0x0000, 0x4000, 0x8000, 0xC000,
                                        0x2000, 0x6000, 0xA000, 0xE000};
constexpr uint32_t GlyphStride = 32;            // bytes per character in plane 2
constexpr uint8_t AttributeFontSelect = 0x08;   // attribute bit 3 picks font A (set) or B
constexpr uint64_t CharacterBlinkFrames = 16;   // characters: 16 frames on, 16 off
constexpr uint64_t CursorBlinkFrames = 8;       // cursor: 8 on, 8 off
constexpr uint32_t MaxGraphicsWidth = 256 * 8;  // 256 character clocks of 8 dots

// The plane address the display reads for memory address counter `ma`.
uint32_t ScanAddress(const Crtc& crtc, uint32_t ma) {
  if (crtc.double_word()) return (ma << 2) & (PlaneSize - 1);
  if (!crtc.byte_mode()) return (ma << 1) & (PlaneSize - 1);
  return ma & (PlaneSize - 1);
}

// Scan lines per character row, with double scanning.
uint32_t LinesPerRow(const Crtc& crtc) {
  return (crtc.maximum_scan_line() + 1u) * (crtc.double_scan() ? 2u : 1u);
}

}  // namespace

// A 4-bit attribute colour through the palette registers and colour select to a DAC index.
static uint8_t PaletteToDac(const AttributeController& attribute, uint8_t colour) {
  uint8_t index = attribute.palette(colour & 0x0F);
  if (attribute.palette_bits_54_select()) {
    index = static_cast<uint8_t>((index & 0x0F) | (attribute.colour_select_54() << 4));
  }
  return static_cast<uint8_t>((index & 0x3F) | (attribute.colour_select_76() << 6));
}

namespace {

// One line's 8-bit pixels through the colour table, four at a time, as many as one address
// holds: one load, four look-ups and one store. A loop of a byte a step ran at half speed in
// some builds, by where the linker happened to place it; this one keeps its speed.
void TranslateLine(uint8_t* out, const uint8_t* scan, uint32_t width,
                   const std::array<uint8_t, 256>& to_dac) {
  uint32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    uint32_t pixels;
    std::memcpy(&pixels, scan + x, sizeof pixels);
    const uint32_t colours = to_dac[pixels & 0xFF] | to_dac[(pixels >> 8) & 0xFF] << 8 |
                             to_dac[(pixels >> 16) & 0xFF] << 16 |
                             uint32_t{to_dac[pixels >> 24]} << 24;
    std::memcpy(out + x, &colours, sizeof colours);
  }
  for (; x < width; ++x) out[x] = to_dac[scan[x]];
}

}  // namespace

void Vga::Compose(Frame& frame) const {
  StartFrame(frame);
  ComposeRows(frame, 0, frame.height);
}

// Rows `from` to `to` - 1 of the frame as the registers and memory give them now: dark, text
// scan lines or graphics rows. Registers that give another layout than the frame's own from
// its start leave the rest of it in the border colour.
void Vga::ComposeRows(Frame& frame, uint32_t from, uint32_t to) const {
  if (from >= to) return;
  if (ComposeDarkRows(frame, from, to)) return;
  const FrameLayout layout = LayoutNow();
  if (layout.text != frame.text || layout.width != frame.width) {
    unmodelled_.Note("display layout changed during a frame: the rest of it shows the border");
    std::fill(frame.pixels.begin() + static_cast<ptrdiff_t>(from) * frame.width,
              frame.pixels.begin() + static_cast<ptrdiff_t>(to) * frame.width,
              attribute.overscan_colour());
    return;
  }
  if (frame.text) {
    ComposeText(frame, from, to);
  } else {
    ComposeGraphics(frame, from, to);
  }
}

// The frame's size from the character clocks and lines of the display period: text shows 8
// or 9 dots a character clock and every scan line, 8-bit graphics 4 pixels a clock and a line
// for each row (double scanning and the maximum scan line repeat the row).
Vga::FrameLayout Vga::LayoutNow() const {
  const bool text = !graphics.graphics() || !attribute.graphics();
  const uint32_t columns = crtc.horizontal_display_end() + 1u;
  const uint32_t rows = timing_.display_lines / LinesPerRow(crtc);
  if (text) {
    return {true, static_cast<uint16_t>(columns * (sequencer.eight_dot_characters() ? 8 : 9)),
            static_cast<uint16_t>(rows * LinesPerRow(crtc))};
  }
  return {false, static_cast<uint16_t>(columns * (attribute.eight_bit_colour() ? 4 : 8)),
          static_cast<uint16_t>(rows)};
}

// The layout, and the colours the first row shows (ShownColours). The pixels keep whatever
// the frame held: composition writes every row of the layout, dark, border or picture, so a
// clear of 64 KB a frame would only be written over.
void Vga::StartFrame(Frame& frame) const {
  const FrameLayout layout = LayoutNow();
  frame.text = layout.text;
  frame.width = layout.width;
  frame.height = layout.height;
  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  ShownColours(frame.palette);
  frame.palette_changes.clear();
}

// The colours a row the beam begins now is shown with: the DAC's, or black with the screen off.
void Vga::ShownColours(Palette& colours) const {
  if (sequencer.screen_off()) {
    colours.fill(DacColour{0, 0, 0});
  } else {
    colours = dac.colours;
  }
}

// Scan lines a row of the frame takes: every text scan line is a row; a graphics row is
// repeated by the maximum scan line and double scanning.
uint32_t Vga::LinesPerFrameRow(const Frame& frame) const {
  return frame.text ? 1 : LinesPerRow(crtc);
}

// Dark screen: the sequencer's screen-off bit, or the attribute controller's palette address
// source left clear, shows the border colour (black after a mode set). True when dark.
bool Vga::ComposeDarkRows(Frame& frame, uint32_t from, uint32_t to) const {
  uint8_t* const first = frame.pixels.data() + static_cast<size_t>(from) * frame.width;
  uint8_t* const last = frame.pixels.data() + static_cast<size_t>(to) * frame.width;
  if (sequencer.screen_off()) {
    std::fill(first, last, 0);
    return true;
  }
  if (!attribute.palette_address_source()) {
    std::fill(first, last, attribute.overscan_colour());
    return true;
  }
  return false;
}

// 256-colour graphics: each address holds four pixels, one per plane. Both 4-bit halves of a
// pixel pass the palette registers, as the card's 8-bit mode does.
std::array<uint8_t, 256> Vga::GraphicsColours() const {
  std::array<uint8_t, 256> to_dac;
  for (int value = 0; value < 256; ++value) {
    const uint8_t high = PaletteToDac(attribute, static_cast<uint8_t>(value >> 4)) & 0x0F;
    const uint8_t low = PaletteToDac(attribute, static_cast<uint8_t>(value)) & 0x0F;
    to_dac[value] = static_cast<uint8_t>(((high << 4) | low) & dac.pel_mask);
  }
  return to_dac;
}

// Line by line from the latched start address, a row pitch apart: the line's pixels in scan
// order, panned by 0 to 3 pixels, through the colour table.
void Vga::ComposeGraphics(Frame& frame, uint32_t from, uint32_t to) const {
  const std::array<uint8_t, 256> to_dac = GraphicsColours();
  // Mode 13h's palette registers and a full pel mask map every value to itself (the intro's
  // case): the lines are copies of display memory.
  bool colours_as_stored = true;
  for (size_t value = 0; value < to_dac.size(); ++value)
    colours_as_stored = colours_as_stored && to_dac[value] == value;
  // Locals only in the loop: the pixel stores must not make the compiler reload the card.
  const uint32_t row_pitch = crtc.offset() * 2u;              // memory address counts per line
  const uint32_t pan = (attribute.pel_panning() & 0x07) / 2;  // 0, 2, 4, 6: 0 to 3 pixels
  const uint32_t address_shift = crtc.double_word() ? 2 : crtc.byte_mode() ? 0 : 1;
  const uint32_t start = latched_start_address_;
  const uint32_t width = frame.width;
  const uint32_t groups = (width + pan + 3) / 4;  // addresses a line reads
  const uint32_t* const words = planes.words().data();
  // Byte addressing reads the addresses of a line one after the other, so a line that does
  // not wrap at the end of memory lies in the words as its pixel bytes in scan order.
  static_assert(std::endian::native == std::endian::little,
                "plane p is byte p of a word in memory");
  const auto* const bytes = reinterpret_cast<const uint8_t*>(words);
  // Any other line, gathered address by address (plane p is pixel p) before panning.
  std::array<uint8_t, MaxGraphicsWidth + 4> gathered;
  uint8_t* out = frame.pixels.data() + static_cast<size_t>(from) * width;
  for (uint32_t y = from; y < to; ++y) {
    const uint32_t line_ma = start + y * row_pitch;
    const uint32_t first = 4 * (line_ma & (PlaneSize - 1)) + pan;
    const uint8_t* scan = bytes + first;
    if (address_shift != 0 || first + width > 4 * PlaneSize) {
      for (uint32_t group = 0; group < groups; ++group) {
        const uint32_t word = words[((line_ma + group) << address_shift) & (PlaneSize - 1)];
        std::memcpy(gathered.data() + 4 * group, &word, sizeof word);
      }
      scan = gathered.data() + pan;
    }
    if (colours_as_stored) {
      std::memcpy(out, scan, width);
    } else {
      TranslateLine(out, scan, width, to_dac);
    }
    out += width;
  }
}

// What the text screen needs beyond the registers read cell by cell: the two fonts' places in
// plane 2, and whether blinking characters and the cursor show in this frame.
struct Vga::TextLook {
  uint32_t font_a, font_b;
  bool blink_on, cursor_on;
};

Vga::TextLook Vga::TextLookNow() const {
  const uint8_t maps = sequencer.character_map_select();
  return TextLook{
      .font_a = FontMapOffsets[((maps >> 3) & 0x04) | ((maps >> 2) & 0x03)],
      .font_b = FontMapOffsets[((maps >> 2) & 0x04) | (maps & 0x03)],
      .blink_on = (retrace_count_ / CharacterBlinkFrames) % 2 == 0,
      .cursor_on = !crtc.cursor_off() && (retrace_count_ / CursorBlinkFrames) % 2 == 0,
  };
}

// Text: character in plane 0, attribute in plane 1, glyph rows in plane 2; each scan line of
// each character row, cell by cell.
void Vga::ComposeText(Frame& frame, uint32_t from, uint32_t to) const {
  const TextLook look = TextLookNow();
  const uint32_t columns = crtc.horizontal_display_end() + 1u;
  const uint32_t char_height = LinesPerRow(crtc);
  const uint32_t row_pitch = crtc.offset() * 2u;  // memory address counts per character row
  uint8_t* out = frame.pixels.data() + static_cast<size_t>(from) * frame.width;
  for (uint32_t y = from; y < to; ++y) {
    const uint32_t row = y / char_height, line = y % char_height;
    for (uint32_t column = 0; column < columns; ++column) {
      out = DrawCellLine(out, latched_start_address_ + row * row_pitch + column, line, look);
    }
  }
}

// Scan line `line` of the character cell at memory address counter `ma`: its glyph row, or
// none while a blinking character is off, or a full row where the cursor is; then the dots in
// the attribute's foreground and background, the ninth repeating the eighth for line graphics.
uint8_t* Vga::DrawCellLine(uint8_t* out, uint32_t ma, uint32_t line, const TextLook& look) const {
  const uint32_t address = ScanAddress(crtc, ma);
  const uint8_t character = planes.Byte(0, address);
  const uint8_t attribute_byte = planes.Byte(1, address);
  const uint32_t font = (attribute_byte & AttributeFontSelect) ? look.font_a : look.font_b;
  uint8_t glyph = planes.Byte(2, font + character * GlyphStride + line);

  uint8_t background = (attribute_byte >> 4) & (attribute.blink() ? 0x07 : 0x0F);
  if (attribute.blink() && (attribute_byte & 0x80) && !look.blink_on) glyph = 0;
  if (look.cursor_on && (ma & 0xFFFF) == crtc.cursor_location() &&
      line >= crtc.cursor_start_line() && line <= crtc.cursor_end_line()) {
    glyph = 0xFF;
  }
  const bool nine_dots = !sequencer.eight_dot_characters();
  const bool ninth = nine_dots && attribute.line_graphics() && character >= 0xC0 &&
                     character <= 0xDF && (glyph & 1);
  const uint8_t fg = PaletteToDac(attribute, attribute_byte & 0x0F) & dac.pel_mask;
  const uint8_t bg = PaletteToDac(attribute, background) & dac.pel_mask;
  for (uint32_t dot = 0; dot < 8; ++dot) *out++ = (glyph & (0x80 >> dot)) ? fg : bg;
  if (nine_dots) *out++ = ninth ? fg : bg;
  return out;
}

}  // namespace pc::vga
