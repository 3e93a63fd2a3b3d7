// The scroller file's line decoder: a line's key character, its values and the characters they
// give. The one place of the intro that computes in floating point, because the rule does.
#include "scroller/scroller.h"

int16_t LineKey = 0;

namespace {

// The rule's rounding, without a run-time library: to the nearest integer, halves away from
// zero. The constants keep every value of the format well away from a half.
int32_t RoundHalfAway(double q) {
  return q >= 0 ? static_cast<int32_t>(q + 0.5) : -static_cast<int32_t>(-q + 0.5);
}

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
  // Divide, then multiply: the order fixes the one rounding a build may differ in.
  const double q = static_cast<double>(v) / static_cast<double>(d) * ScaleFactor;
  // |v| <= 32768 and |d| >= 1 keep q far inside 32 bits; the result is taken to 16 bits.
  v = static_cast<int16_t>(RoundHalfAway(q));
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
