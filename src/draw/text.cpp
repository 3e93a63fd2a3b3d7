// DrawChar and DrawText: 8x8 glyphs from the video BIOS's font, read through the cached
// FontPtr, each pixel written on its own through PutPixel.
#include "display/display.h"
#include "draw/draw.h"

platform::FarPtr FontPtr = {0, 0};

namespace {

constexpr uint16_t GetFontInformation = 0x1130;  // AX: INT 10h AH=11h AL=30h
constexpr uint8_t Font8x8 = 0x03;                // BH: the 8x8 font of codes 0..127 (and on)
constexpr uint8_t LeftmostPixel = 0x80;          // bit 7 of a glyph row

// Asks the BIOS once per run; ES:BP is the font, the other results are of no use here.
void FetchFontPtr() {
  platform::Registers regs{};
  regs.ax = GetFontInformation;
  regs.set_bh(Font8x8);
  platform::Interrupt(VideoBios, regs);
  FontPtr = platform::FarPtr{regs.bp, regs.es};
}

}  // namespace

void DrawChar(uint8_t ch, int16_t x, int16_t y, uint8_t fg, uint8_t bg) {
  if (FontPtr.segment == 0 && FontPtr.offset == 0) FetchFontPtr();
  // The glyph's offset is taken within the font's segment: codes past the table wrap there.
  const auto glyph = static_cast<uint16_t>(FontPtr.offset + ch * GlyphSize);
  for (int16_t r = 0; r < GlyphSize; ++r) {
    auto row = platform::PeekByte(FontPtr.segment, static_cast<uint16_t>(glyph + r));
    const auto py = static_cast<int16_t>(y + r);
    for (int16_t k = 0; k < GlyphSize; ++k) {
      const auto px = static_cast<int16_t>(x + k);
      if (row & LeftmostPixel) {
        PutPixel(px, py, fg);
      } else if (bg != NoBackground) {
        PutPixel(px, py, bg);
      }
      row = static_cast<uint8_t>(row << 1);
    }
  }
}

void DrawText(int16_t x, int16_t y, uint8_t fg, uint8_t bg, const char* text, uint8_t length) {
  for (uint8_t i = 0; i < length; ++i) {
    DrawChar(static_cast<uint8_t>(text[i]), x, y, fg, bg);
    x = static_cast<int16_t>(x + GlyphSize);
  }
}
