// The scroller file's line decoder: a line's key character, its values and the characters they
// give. The rule is a rounded ratio of integers, computed exactly in 32-bit integer arithmetic.
#include "scroller/scroller.h"

int16_t LineKey = 0;

namespace {

// The character a decoded value gives, or 0 for none (0 is no character of the alphabet).
uint8_t CharacterOf(int16_t v) {
  if (v == SpaceValue) return ' ';
  if (v >= RunFirst && v <= RunLast) return static_cast<uint8_t>(v + GlyphOffset);
  for (int16_t i = 0; i < LetterCount; ++i) {
    if (v == LetterValues[i]) return LetterCodes[i];
  }
  return 0;
}

// The divisor of the current key, taken to 16 bits as a signed value the way the 16-bit
// multiply leaves it.
int16_t LineDivisor() { return static_cast<int16_t>(DivisorFactor * (LineKey - 1)); }

}  // namespace

void DecodeValue(int16_t& v) {
  if (LineKey < WrapThreshold && v > WrapLimit) v = static_cast<int16_t>(v - WrapLimit);
  const int16_t d = LineDivisor();
  if (d == 0) {
    v = 0;
    return;
  }
  // v / d * 1019 / 8 rounded, halves away from zero: the quotient of the magnitudes, 1019 |v|
  // over 8 |d|, rounded by adding half the divisor, then the sign of v / d. |v| and |d| are at
  // most 32768, so the sum stays below 2^26; the result is taken to 16 bits.
  const uint32_t magnitudeV = static_cast<uint32_t>(v < 0 ? -v : v);
  const uint32_t divisor =
      static_cast<uint32_t>(ScaleDenominator) * static_cast<uint32_t>(d < 0 ? -d : d);
  const uint32_t rounded =
      (static_cast<uint32_t>(ScaleNumerator) * magnitudeV + divisor / 2) / divisor;
  const bool negative = (v < 0) != (d < 0);
  v = static_cast<int16_t>(negative ? -static_cast<int32_t>(rounded)
                                    : static_cast<int32_t>(rounded));
}

void DecodeLine(platform::ShortString<255>& line) {
  if (line.length == 0) return;
  LineKey = static_cast<int16_t>(static_cast<uint8_t>(line.text[0]) - KeyBias);
  // In place: the result never catches up with the character being read. Under a key with
  // divisor 0 every value decodes to 0, which is no character, so such a line comes out empty.
  uint8_t length = 0;
  for (uint8_t i = 1; i < line.length; ++i) {
    int16_t v = static_cast<uint8_t>(line.text[i]);
    DecodeValue(v);
    const uint8_t c = CharacterOf(v);
    if (c != 0) line.text[length++] = static_cast<char>(c);
  }
  line.length = length;
}
