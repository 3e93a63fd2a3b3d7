// The scroller decoder gives the same value in the DOS build (32-bit integer arithmetic in real
// mode, run by DOSBox) as on the host, for every code under every key.
#include <cstdlib>
#include <numeric>

#include "dosbox_support.h"
#include "scroller/scroller.h"

namespace kaax_test {
namespace {

TEST(ScrollerDecoder, DosBuildAndHostAgreeOnEveryCodeUnderEveryKey) {
  const std::filesystem::path drive = FreshFolder("drive");
  std::filesystem::copy_file(KAAX_DOS_DIR "/DECODE.COM", drive / "DECODE.COM");
  ASSERT_EQ(RunDosbox({drive, {"DECODE"}}), 0);
  const std::vector<uint8_t> table = ReadBytes(drive / "DECODE.TAB");
  ASSERT_EQ(table.size(), 256u * 256u * 2u);

  int differences = 0;
  for (int key = 0; key < 256; ++key) {
    for (int code = 0; code < 256; ++code) {
      LineKey = static_cast<int16_t>(key - KeyBias);
      int16_t v = static_cast<int16_t>(code);
      DecodeValue(v);
      const size_t at = static_cast<size_t>(key * 256 + code) * 2;
      const auto dos = static_cast<int16_t>(table[at] | table[at + 1] << 8);
      if (dos != v && ++differences <= 10)
        ADD_FAILURE() << "key character " << key << ", code " << code << ": DOS " << dos
                      << ", host " << v;
    }
  }
  EXPECT_EQ(differences, 0);
}

// The rule's value is v * 1019 / (8 * divisor), rounded. Exactly, that is a fraction n / d with
// d = 8 * |divisor| <= 8160: unless it is a half, it lies at least 1 / (2 * d) from one, far
// beyond the rounding error of doubles and of the 387's longer mantissa alike. Where it is a
// half, v / divisor must be a binary fraction, so that floating point computes the half exactly
// and rounds it away from zero as the integer decoder does: the rule has one value, however a
// decoder of it computes.
TEST(ScrollerDecoder, NoCodeUnderAnyKeyLandsNearAHalfThatABuildCouldRoundEitherWay) {
  const long scale_eighths = ScaleNumerator * 8 / ScaleDenominator;
  ASSERT_EQ(scale_eighths * ScaleDenominator, ScaleNumerator * 8);
  for (int key = 0; key < 256; ++key) {
    const int line_key = key - KeyBias;
    const long divisor = static_cast<int16_t>(DivisorFactor * (line_key - 1));
    if (divisor == 0) continue;
    for (int code = 0; code < 256; ++code) {
      const long v = line_key < WrapThreshold && code > WrapLimit ? code - WrapLimit : code;
      const long n = scale_eighths * v;  // halves round away from zero: the sign is no matter
      const long d = 8 * std::labs(divisor);
      if (2 * (n % d) != d) continue;
      const long reduced = std::labs(divisor) / std::gcd(v, std::labs(divisor));
      EXPECT_EQ(reduced & (reduced - 1), 0) << "key character " << key << ", code " << code
                                            << " lands on a half through an inexact quotient";
    }
  }
}

}  // namespace
}  // namespace kaax_test
