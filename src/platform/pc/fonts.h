// The emulated VGA's two fonts in code page 437 order: the 8x8 font of the video ROM and the
// 8x16 text-mode font. Generated at build time from Debian's console-data (cmake/Fonts.cmake).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc::fonts {

constexpr size_t GlyphCount = 256;

// One byte per pixel row, the top row first; bit 7 is the leftmost pixel, 1 = foreground.
using Glyph8x8 = std::array<uint8_t, 8>;
using Glyph8x16 = std::array<uint8_t, 16>;

extern const std::array<Glyph8x8, GlyphCount> Font8x8;
extern const std::array<Glyph8x16, GlyphCount> Font8x16;

}  // namespace pc::fonts
