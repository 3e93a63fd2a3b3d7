// The video ROM at C000h and the font information call (AX=1130h): the option-ROM header, the
// 8x8 font with all 256 glyphs in one run at the pointer BH=03h returns, the 8x16 font, and a
// few glyphs whose shapes show the fonts are the right ones in code page 437 order.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "platform/pc/fonts.h"
#include "video_bios_support.h"

namespace kaax_test {
namespace {

using VideoRom = MachineTest;

// The selector travels in BH, so it is shifted up a byte and BL stays zero: 03h goes in as
// BX=0300h.
platform::Registers FontInformation(uint8_t which) {
  return Int10(Regs(0x1130, static_cast<uint16_t>(which << 8)));
}

// Each glyph takes eight consecutive bytes, top row first, so glyph 41h starts 208h bytes past the
// font pointer.
std::array<uint8_t, 8> Glyph8x8At(platform::FarPtr font, uint8_t code) {
  std::array<uint8_t, 8> glyph{};
  for (uint16_t row = 0; row < 8; ++row) {
    glyph[row] =
        platform::PeekByte(font.segment, static_cast<uint16_t>(font.offset + code * 8 + row));
  }
  return glyph;
}

TEST_F(VideoRom, CarriesTheOptionRomHeaderAndChecksum) {
  EXPECT_EQ(platform::PeekByte(0xC000, 0), 0x55);
  EXPECT_EQ(platform::PeekByte(0xC000, 1), 0xAA);
  // The third header byte counts 512-byte blocks. The bound of 0900h + 4096 is 6400 bytes, or 12.5
  // blocks, so the byte must be at least 13.
  const uint32_t size = platform::PeekByte(0xC000, 2) * 512u;
  ASSERT_GE(size, 0x0900u + 4096u) << "both fonts inside the declared size";
  uint8_t sum = 0;
  for (uint32_t i = 0; i < size; ++i)
    sum = static_cast<uint8_t>(sum + platform::PeekByte(0xC000, static_cast<uint16_t>(i)));
  // The checksum rule is that all bytes of the declared size add up to zero modulo 256, which is
  // why the sum is kept in eight bits.
  EXPECT_EQ(sum, 0);
}

TEST_F(VideoRom, IsReadOnly) {
  // FarPtr takes the offset first and the segment second, hence BP before ES.
  const platform::FarPtr font{FontInformation(0x03).bp, FontInformation(0x03).es};
  const uint8_t before =
      platform::PeekByte(font.segment, static_cast<uint16_t>(font.offset + 0x41 * 8));
  // Writing the complement changes every bit, so a write that took effect would show whatever the
  // byte held before.
  platform::PokeByte(font.segment, static_cast<uint16_t>(font.offset + 0x41 * 8),
                     static_cast<uint8_t>(~before));
  EXPECT_EQ(platform::PeekByte(font.segment, static_cast<uint16_t>(font.offset + 0x41 * 8)),
            before);
}

struct GlyphCase {
  uint8_t code;
  std::array<uint8_t, 8> rows;
};
// These rows are written out by hand instead of being taken from pc::fonts::Font8x8, so a wrong
// shape or order in that table can still be caught.
const GlyphCase k8x8Glyphs[] = {
    {0x00, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0x01, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},  // the smiling face
    {0x41, {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}},  // A
    {0x9B, {0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18}},  // cent, not o-slash
    {0x9D, {0x66, 0x66, 0x3C, 0x7E, 0x18, 0x7E, 0x18, 0x18}},  // yen, not O-slash
    {0xAF,
     {0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00}},  // right guillemet, not the currency sign
    {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // the full block
};

TEST_F(VideoRom, The8x8PointerReachesAll256GlyphsInOneRun) {
  for (uint16_t mode : std::initializer_list<uint16_t>{0x13, 0x03}) {
    Int10Ax(mode);
    const platform::Registers info = FontInformation(0x03);
    EXPECT_EQ(info.es, 0xC000);
    // CX follows the video mode and not the font asked for: in mode 03h it is 16 although the
    // pointer is to 8x8 glyphs.
    EXPECT_EQ(info.cx, mode == 0x13 ? 8 : 16) << "the current mode's character height";
    // DL holds the number of text rows less one, so 24 means 25 rows.
    EXPECT_EQ(info.dl(), 24);
    const platform::FarPtr font{info.bp, info.es};
    for (const GlyphCase& c : k8x8Glyphs)
      EXPECT_EQ(Glyph8x8At(font, c.code), c.rows) << std::hex << int{c.code};
    // Codes 80h-FFh follow 00h-7Fh at code x 8 from the same pointer.
    for (int code = 0; code < 256; ++code) {
      // ASSERT ends the test at the first differing glyph, so a wrong pointer doesn't report up to
      // 256 failures.
      ASSERT_EQ(Glyph8x8At(font, static_cast<uint8_t>(code)), pc::fonts::Font8x8[code]) << code;
    }
  }
}

TEST_F(VideoRom, The8x16PointerReachesTheTextFont) {
  const platform::Registers info = FontInformation(0x06);
  EXPECT_EQ(info.es, 0xC000);
  EXPECT_EQ(info.cx, 16);
  const std::array<uint8_t, 16> glyph_a = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                           0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  // Code E1h lies in the upper half of the font, so it also checks that codes from 80h up continue
  // the same run.
  const std::array<uint8_t, 16> glyph_sharp_s = {0x00, 0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xD8, 0xCC,
                                                 0xC6, 0xC6, 0xC6, 0xCC, 0x00, 0x00, 0x00, 0x00};
  for (int row = 0; row < 16; ++row) {
    // Glyphs are 16 bytes apart here: 41h starts at 410h and E1h at E10h from BP.
    EXPECT_EQ(platform::PeekByte(info.es, static_cast<uint16_t>(info.bp + 0x41 * 16 + row)),
              glyph_a[row])
        << row;
    EXPECT_EQ(platform::PeekByte(info.es, static_cast<uint16_t>(info.bp + 0xE1 * 16 + row)),
              glyph_sharp_s[row])
        << row;
  }
  for (int code = 0; code < 256; ++code) {
    for (int row = 0; row < 16; ++row) {
      ASSERT_EQ(platform::PeekByte(info.es, static_cast<uint16_t>(info.bp + code * 16 + row)),
                pc::fonts::Font8x16[code][row])
          << code;
    }
  }
}

TEST_F(VideoRom, FontInformationForOtherFontsLeavesTheRegisters) {
  // The list leaves out 03h and 06h, the two selectors the tests above expect to return a font.
  for (uint8_t which : std::initializer_list<uint8_t>{0x00, 0x01, 0x02, 0x04, 0x05, 0x07}) {
    // Each register gets a different value, so a swap between two of them fails as surely as an
    // overwrite.
    platform::Registers before = Regs(0x1130, static_cast<uint16_t>(which << 8), 0x1111, 0x2222);
    before.bp = 0x3333;
    before.es = 0x4444;
    const platform::Registers after = Int10(before);
    EXPECT_EQ(after.es, 0x4444) << int{which};
    EXPECT_EQ(after.bp, 0x3333) << int{which};
    EXPECT_EQ(after.cx, 0x1111) << int{which};
    EXPECT_EQ(after.dx, 0x2222) << int{which};
  }
}

}  // namespace
}  // namespace kaax_test
