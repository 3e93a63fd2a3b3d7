// Font text: glyph bits to pixels with and without background, glyph addressing within the
// font's segment, the font pointer asked of the BIOS once per run, and DrawText's spacing.
#include <gtest/gtest.h>

#include <array>

#include "draw/draw.h"
#include "draw_test_support.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

using Glyph = std::array<uint8_t, 8>;

constexpr uint16_t FontSegment = 0x1000;  // a font of the test's own, below the heap
constexpr uint8_t Untouched = 77;         // what the page held before the text

class FontText : public DrawTest {
 protected:
  FontText() { FontPtr = platform::FarPtr{0, 0}; }  // a fresh run: nothing fetched yet

  // Puts glyph `g` of code `ch` into a font at segment:offset and makes it the font in use.
  void UseFont(uint16_t segment, uint16_t offset) { FontPtr = platform::FarPtr{offset, segment}; }
  void PutGlyph(uint8_t ch, const Glyph& g) {
    for (int r = 0; r < 8; ++r) {
      platform::PokeByte(FontPtr.segment, static_cast<uint16_t>(FontPtr.offset + ch * 8 + r), g[r]);
    }
  }
  void FillCell(int x, int y, int width, uint8_t colour) {
    for (int r = -1; r <= 8; ++r)
      for (int k = -1; k <= width; ++k)
        PutPixel(static_cast<int16_t>(x + k), static_cast<int16_t>(y + r), colour);
  }
  // The cell at (x, y) as the viewer sees it, against what glyph `g` in fg over bg should give.
  void ExpectGlyph(int x, int y, const Glyph& g, uint8_t fg, uint8_t bg) {
    for (int r = 0; r < 8; ++r) {
      for (int k = 0; k < 8; ++k) {
        const bool set = (g[r] << k) & 0x80;
        const uint8_t want = set ? fg : (bg == NoBackground ? Untouched : bg);
        EXPECT_EQ(Pixel(x + k, y + r), want) << "row " << r << " column " << k;
      }
    }
  }
  void ExpectFrameUntouched(int x, int y, int width) {
    for (int k = -1; k <= width; ++k) {
      EXPECT_EQ(Pixel(x + k, y - 1), Untouched);
      EXPECT_EQ(Pixel(x + k, y + 8), Untouched);
    }
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(Pixel(x - 1, y + r), Untouched);
      EXPECT_EQ(Pixel(x + width, y + r), Untouched);
    }
  }
};

struct GlyphCase {
  const char* what;
  Glyph glyph;
  uint8_t fg, bg;
};

const GlyphCase kGlyphCases[] = {
    {"leftmost bit, transparent",
     {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
     9,
     NoBackground},
    {"rightmost bit, transparent",
     {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
     9,
     NoBackground},
    {"mixed rows, transparent", {0x80, 0x01, 0x00, 0xFF, 0xA5, 0x5A, 0x18, 0x81}, 9, NoBackground},
    {"mixed rows, opaque", {0x80, 0x01, 0x00, 0xFF, 0xA5, 0x5A, 0x18, 0x81}, 9, 3},
    {"blank glyph, transparent: nothing written", {}, 9, NoBackground},
    {"blank glyph, opaque: 64 background pixels", {}, 9, 3},
    {"254 is an ordinary background", {0x80, 0x01, 0x00, 0xFF, 0xA5, 0x5A, 0x18, 0x81}, 9, 254},
    {"foreground 255 is drawn",
     {0x80, 0x01, 0x00, 0xFF, 0xA5, 0x5A, 0x18, 0x81},
     255,
     NoBackground},
    {"foreground 255 over 254", {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F}, 255, 254},
};

TEST_F(FontText, DrawsGlyphBitsAsForegroundAndBackgroundOrLeavesThePage) {
  UseFont(FontSegment, 0);
  for (const GlyphCase& c : kGlyphCases) {
    SCOPED_TRACE(c.what);
    PutGlyph('A', c.glyph);
    FillCell(13, 21, 8, Untouched);  // x = 13: the cell straddles three plane groups
    DrawChar('A', 13, 21, c.fg, c.bg);
    ExpectGlyph(13, 21, c.glyph, c.fg, c.bg);
    ExpectFrameUntouched(13, 21, 8);
  }
}

TEST_F(FontText, ReadsTheGlyphOfACodeAtEightBytesPerCodeWithinTheFontSegment) {
  const Glyph umlaut = {0x66, 0x00, 0x66, 0x66, 0x66, 0x66, 0x3C, 0x00};
  const Glyph other = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // 9Ah of the upper half: read at FontPtr + 1232, right after the 1024 bytes of codes 0-127.
  UseFont(FontSegment, 0);
  for (int ch = 0; ch < 256; ++ch) PutGlyph(static_cast<uint8_t>(ch), other);
  PutGlyph(0x9A, umlaut);
  ASSERT_EQ(platform::PeekByte(FontSegment, 1232), umlaut[0]);
  FillCell(40, 50, 8, Untouched);
  DrawChar(0x9A, 40, 50, 15, NoBackground);
  ExpectGlyph(40, 50, umlaut, 15, NoBackground);

  // A font near its segment's end: code 80h's rows lie at offset 0 of the same segment, not
  // 64 KiB further on.
  UseFont(FontSegment, 0xFC00);
  for (int r = 0; r < 8; ++r) {
    platform::PokeByte(FontSegment, static_cast<uint16_t>(r), umlaut[r]);
    platform::PokeByte(FontSegment + 0x1000, static_cast<uint16_t>(r), other[r]);
  }
  FillCell(80, 50, 8, Untouched);
  DrawChar(0x80, 80, 50, 15, NoBackground);
  ExpectGlyph(80, 50, umlaut, 15, NoBackground);
}

TEST_F(FontText, AsksTheBiosForTheFontOnceAndKeepsIt) {
  platform::Registers regs{};
  regs.ax = 0x1130;
  regs.set_bh(0x03);
  platform::Interrupt(0x10, regs);
  const platform::FarPtr bios_font{regs.bp, regs.es};
  ASSERT_FALSE(bios_font.segment == 0 && bios_font.offset == 0) << "the BIOS has an 8x8 font";
  Glyph bios_a;
  for (int r = 0; r < 8; ++r) {
    bios_a[r] = platform::PeekByte(bios_font.segment,
                                   static_cast<uint16_t>(bios_font.offset + 'A' * 8 + r));
  }

  FillCell(100, 100, 8, Untouched);
  DrawChar('A', 100, 100, 12, NoBackground);
  EXPECT_EQ(FontPtr.segment, bios_font.segment);
  EXPECT_EQ(FontPtr.offset, bios_font.offset);
  ExpectGlyph(100, 100, bios_a, 12, NoBackground);

  // Once set, the pointer is used as it stands: a later call does not ask again.
  UseFont(FontSegment, 0);
  const Glyph bar = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
  PutGlyph('A', bar);
  FillCell(100, 120, 8, Untouched);
  DrawChar('A', 100, 120, 12, NoBackground);
  ExpectGlyph(100, 120, bar, 12, NoBackground);
  EXPECT_EQ(FontPtr.segment, FontSegment);

  // Only segment and offset both 0 are null: a font at 0000:0600h is used, not replaced.
  UseFont(0x0000, 0x0600);
  PutGlyph('A', bar);
  FillCell(100, 140, 8, Untouched);
  DrawChar('A', 100, 140, 12, NoBackground);
  ExpectGlyph(100, 140, bar, 12, NoBackground);
  EXPECT_EQ(FontPtr.offset, 0x0600);
}

TEST_F(FontText, DrawTextSetsCharactersEightPixelsApartAndDrawsEveryCode) {
  UseFont(FontSegment, 0);
  const Glyph a = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  const Glyph control = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
  const Glyph b = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  PutGlyph('A', a);
  PutGlyph(0x01, control);
  PutGlyph('B', b);
  const platform::ShortString<40> text{3, {'A', '\x01', 'B'}};

  FillCell(10, 30, 24, Untouched);
  DrawText(10, 30, 5, NoBackground, text);
  ExpectGlyph(10, 30, a, 5, NoBackground);
  ExpectGlyph(18, 30, control, 5, NoBackground);
  ExpectGlyph(26, 30, b, 5, NoBackground);
  ExpectFrameUntouched(10, 30, 24);

  // Transparent text drawn again over itself changes nothing.
  const auto first = Written();
  DrawText(10, 30, 5, NoBackground, text);
  EXPECT_EQ(Written(), first);
}

TEST_F(FontText, EmptyTextDrawsNothingAndFetchesNoFont) {
  const platform::ShortString<40> empty{0, {'X'}};
  DrawText(10, 30, 5, 3, empty);
  EXPECT_TRUE(Written().empty());
  EXPECT_EQ(FontPtr.segment, 0);
  EXPECT_EQ(FontPtr.offset, 0);
}

}  // namespace
}  // namespace kaax_test
