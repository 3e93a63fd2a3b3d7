// Drawing on the draw page, pixel by pixel through PutPixel: straight lines and text in the
// video BIOS's 8x8 font. Nothing here clips; callers keep their pixels on the page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// ---- Lines (line.cpp) ---------------------------------------------------------------------

// Draws max(|x2 - x1|, |y2 - y1|) + 1 pixels of `colour` from (x1, y1) to (x2, y2) with the
// integer Bresenham walk, always along increasing major coordinate, so A to B and B to A give
// the same pixels. Exact for coordinates within -8192..8191.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);

// ---- Font text (text.cpp) -----------------------------------------------------------------

constexpr uint8_t NoBackground = 255;  // as bg: the glyph's 0 bits leave the page alone
constexpr int16_t GlyphSize = 8;       // 8x8 pixels, one byte per row, bit 7 leftmost

// The BIOS's 8x8 font, null until the first DrawChar of the run asks INT 10h AX=1130h for it;
// kept from then on. Row r of code ch is the byte at FontPtr + ch * 8 + r within its segment.
extern platform::FarPtr FontPtr;

// Draws glyph `ch` with its top-left pixel at (x, y): its 1 bits in fg, its 0 bits in bg
// unless bg is NoBackground. Row by row from the top, each row left to right.
void DrawChar(uint8_t ch, int16_t x, int16_t y, uint8_t fg, uint8_t bg);

// Draws `length` characters from `text` side by side, 8 pixels apart, from (x, y). Every byte
// is a glyph, control codes included; nothing wraps. No characters, no font fetch.
void DrawText(int16_t x, int16_t y, uint8_t fg, uint8_t bg, const char* text, uint8_t length);
template <uint8_t Capacity>
void DrawText(int16_t x, int16_t y, uint8_t fg, uint8_t bg,
              const platform::ShortString<Capacity>& s) {
  DrawText(x, y, fg, bg, s.text, s.length);
}
