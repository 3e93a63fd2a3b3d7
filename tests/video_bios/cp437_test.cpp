// Code page 437 against Unicode: the symbols of the control codes, the upper half, UTF-8
// output, and the way back with its look-alikes and the characters the code page lacks.
#include "platform/pc/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace kaax_test {
namespace {

// Checks both directions of the code page conversion against known characters: one byte to
// Unicode, a byte string to UTF-8, and a character back to an optional byte. The round trip over
// all 256 codes requires the way back to accept what the way out yields; the last test covers
// characters beyond that.
TEST(Cp437, ShowsTheGraphicSymbolsForControlCodesAndTheHouseAt7Fh) {
  EXPECT_EQ(pc::Cp437ToUnicode(0x00), U'\0');
  EXPECT_EQ(pc::Cp437ToUnicode(0x01), U'☺');
  EXPECT_EQ(pc::Cp437ToUnicode(0x02), U'☻');
  EXPECT_EQ(pc::Cp437ToUnicode(0x03), U'♥');
  EXPECT_EQ(pc::Cp437ToUnicode(0x0A), U'◙');
  EXPECT_EQ(pc::Cp437ToUnicode(0x1F), U'▼');
  EXPECT_EQ(pc::Cp437ToUnicode(0x41), U'A');
  EXPECT_EQ(pc::Cp437ToUnicode(0x7F), U'⌂');
}

TEST(Cp437, ConvertsEveryByteToTheUtf8OfWhatItShows) {
  EXPECT_EQ(pc::Cp437ToUtf8(""), "");
  EXPECT_EQ(pc::Cp437ToUtf8("Hello"), "Hello");
  EXPECT_EQ(pc::Cp437ToUtf8("\x84\x94\x81\xE1\x8E\x99\x9A"), "äöüßÄÖÜ");
  EXPECT_EQ(pc::Cp437ToUtf8("\x01\x7F\xC9\xCD\xBB\xB0\xDB"), "☺⌂╔═╗░█");
  EXPECT_EQ(pc::Cp437ToUtf8("\x9B\x9C\x9D\xAF\xFE\xFF"), "¢£¥»■\u00A0");
  // The length is given because a string made from the literal "\0" would end at that NUL and be
  // empty.
  EXPECT_EQ(pc::Cp437ToUtf8(std::string(1, '\0')), std::string(1, '\0'));
}

TEST(Cp437, EveryCodeComesBackFromItsCharacter) {
  for (int code = 0; code < 256; ++code) {
    const auto back = pc::UnicodeToCp437(pc::Cp437ToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
}

TEST(Cp437, TakesLookAlikesAndRefusesWhatTheCodePageLacks) {
  struct Case {
    char32_t character;
    std::optional<uint8_t> code;
  };
  // Several characters may lead to one code: ß and β both give E1h. A control character is not its
  // symbol: 0Ah shows ◙, so a newline itself has no code.
  const Case cases[] = {
      {U'ä', 0x84},
      {U'ß', 0xE1},
      {U'β', 0xE1},
      {U'µ', 0xE6},
      {U'μ', 0xE6},
      {U'Ω', 0xEA},
      {U'Ω', 0xEA},
      {U'▶', 0x10},
      {U'►', 0x10},
      {U'€', std::nullopt},
      {U'\n', std::nullopt},
      {U'\x7F', std::nullopt},
      {U'é', 0x82},
      {U'É', 0x90},
      {U'ê', 0x88},
      {U'Ê', std::nullopt},  // 437 has no capital E circumflex
      {U'\U0001F600', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::UnicodeToCp437(c.character), c.code) << static_cast<uint32_t>(c.character);
  }
}

}  // namespace
}  // namespace kaax_test
