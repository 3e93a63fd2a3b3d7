// The line decoder: exact results for every byte under every key of the format, the rule's
// value in floating point under every key character, lines of the format, and keys outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scroller/scroller.h"
#include "scroller_test_support.h"

namespace kaax_test {
namespace {

constexpr int64_t ScaleEighths = ScaleNumerator * 8 / ScaleDenominator;
static_assert(ScaleEighths * ScaleDenominator == ScaleNumerator * 8,
              "the scale is a whole number of eighths");

bool IsAlphabet(uint8_t c) {
  if (c >= 0x20 && c <= 0x7E) return true;
  for (const uint8_t letter : LetterCodes) {
    if (c == letter) return true;
  }
  return false;
}

TEST(DecodeValue, GivesTheExactlyRoundedValueOfEveryByteUnderEveryKeyOfTheFormat) {
  for (int16_t key = FirstLineKey; key <= LastLineKey; ++key) {
    const int64_t d = DivisorFactor * (key - 1);
    ASSERT_GT(d, 0) << "key " << key;
    for (int16_t v = 0; v < 256; ++v) {
      const int64_t wrapped = key < WrapThreshold && v > WrapLimit ? v - WrapLimit : v;
      // wrapped / d * ScaleFactor = numerator / denominator, both positive.
      const int64_t numerator = wrapped * ScaleEighths;
      const int64_t denominator = 8 * d;
      ASSERT_NE(2 * numerator % (2 * denominator), denominator)
          << "key " << key << ", byte " << v << " lands on a half, where builds may round apart";
      LineKey = key;
      int16_t decoded = v;
      DecodeValue(decoded);
      ASSERT_EQ(decoded, (2 * numerator + denominator) / (2 * denominator))
          << "key " << key << ", byte " << v;
    }
  }
}

// The rule as its statement reads, in doubles and in the x87's 80-bit long doubles: divide,
// multiply by 127.375, round halves away from zero. The integer decoder gives the same value
// for every byte under every key character, those outside the format and the negative keys
// included.
TEST(DecodeValue, GivesTheRulesFloatingPointValueOfEveryByteUnderEveryKeyCharacter) {
  const auto rounded = [](auto q) {
    return q >= 0 ? static_cast<int64_t>(q + 0.5) : -static_cast<int64_t>(-q + 0.5);
  };
  for (int key_character = 0; key_character < 256; ++key_character) {
    const auto key = static_cast<int16_t>(key_character - KeyBias);
    const auto d = static_cast<int16_t>(DivisorFactor * (key - 1));
    if (d == 0) continue;
    for (int16_t v = 0; v < 256; ++v) {
      const int16_t wrapped =
          key < WrapThreshold && v > WrapLimit ? static_cast<int16_t>(v - WrapLimit) : v;
      const double scale = static_cast<double>(ScaleNumerator) / ScaleDenominator;
      const auto in_doubles =
          static_cast<int16_t>(rounded(static_cast<double>(wrapped) / d * scale));
      const auto in_long_doubles = static_cast<int16_t>(
          rounded(static_cast<long double>(wrapped) / d * static_cast<long double>(scale)));
      LineKey = key;
      int16_t decoded = v;
      DecodeValue(decoded);
      ASSERT_EQ(decoded, in_doubles) << "key character " << key_character << ", byte " << v;
      ASSERT_EQ(decoded, in_long_doubles) << "key character " << key_character << ", byte " << v;
    }
  }
}

TEST(DecodeValue, AKeyWhoseDivisorIsZeroGivesNoCharacter) {
  LineKey = 1;
  for (const int16_t v : {int16_t{0}, int16_t{1}, int16_t{100}, int16_t{255}, int16_t{-5}}) {
    int16_t decoded = v;
    DecodeValue(decoded);
    EXPECT_EQ(decoded, 0) << v;
  }
}

TEST(DecodeLine, DecodesLinesOfTheFormatUnderWrappingAndPlainKeys) {
  // "Grüße, Welt!" in code page 437, as two keys scramble it; the first uses bytes above
  // WrapLimit for most characters.
  const std::string text =
      "Gr\x81\xE1"
      "e, Welt!";
  EXPECT_EQ(Decoded("\x61\xF0\x53\x60\x67\x46\xD5\xC9\x38\x46\x4D\x55\xCA"), text);
  EXPECT_EQ(Decoded("\xC1\x64\xD0\xF0\xFF\xAF\x20\x02\x8C\xAF\xC1\xD5\x04"), text);
}

TEST(DecodeLine, GivesOnlyCharactersOfTheAlphabetWhateverTheKeyAndByte) {
  for (int key = 0; key < 256; ++key) {
    for (int v = 0; v < 256; ++v) {
      const std::string decoded =
          Decoded(std::string{static_cast<char>(key), static_cast<char>(v)});
      ASSERT_LE(decoded.size(), 1u);
      if (!decoded.empty()) {
        ASSERT_TRUE(IsAlphabet(static_cast<uint8_t>(decoded[0])))
            << "key " << key << ", byte " << v;
      }
    }
  }
}

TEST(DecodeLine, SetsLineKeyFromTheFirstCharacterAndGivesNothingForShortLines) {
  LineKey = 77;
  EXPECT_EQ(Decoded(""), "");
  EXPECT_EQ(LineKey, 77) << "an empty line has no key";
  EXPECT_EQ(Decoded(std::string(1, KeyCharacter(100))), "");
  EXPECT_EQ(LineKey, 100);
  EXPECT_EQ(Decoded(std::string(1, '\0')), "");
  EXPECT_EQ(LineKey, -KeyBias);
}

}  // namespace
}  // namespace kaax_test
