// The quantiser: exact when the 6-bit colours fit, the show's entries untouched, the same bytes
// for the same picture, and dithering that keeps an area's colour.
#include <set>

#include "pcx_test_support.h"
#include "picture_colours.h"
#include "quantise.h"

namespace kaaxtool_test {
namespace {

using kaaxtool::FixedEntries;
using kaaxtool::Quantise;
using kaaxtool::QuantiseOptions;
using kaaxtool::ToDacLevel;
using kaaxtool::WidenDacLevel;

// Runs the quantiser on generated pictures and judges the result by what the DAC can show: source
// colours are reduced to 6-bit levels and widened again before they are compared with the palette.
// Colours makes pictures with a known number of DAC colours for the exact cases, and PhotoLike
// supplies more than the palette can hold. FixedIndices turns the reserved entries into a set, so
// tests can check that no pixel uses one.
Rgb AsTheDacShowsIt(const Rgb& c) {
  return {WidenDacLevel(ToDacLevel(c.red)), WidenDacLevel(ToDacLevel(c.green)),
          WidenDacLevel(ToDacLevel(c.blue))};
}

// `count` DAC colours, three rows of pixels each, every colour written in `variants` 8-bit
// forms that the reduction to 6-bit levels brings together again.
RgbPicture Colours(size_t count, int variants = 1) {
  RgbPicture picture;
  picture.width = static_cast<uint32_t>(count * variants);
  picture.height = 3;
  // Shifts a widened level by 0, 1, -1 or 2, but falls back to the unshifted value if the shift
  // would reduce to another level. The variants therefore never add a DAC colour.
  auto form = [](int level, int variant) {
    const int offsets[] = {0, 1, -1, 2};
    const int widened = WidenDacLevel(static_cast<uint8_t>(level));
    const int v = std::clamp(widened + offsets[variant % 4], 0, 255);
    return static_cast<uint8_t>(ToDacLevel(static_cast<uint8_t>(v)) == level ? v : widened);
  };
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (size_t i = 0; i < count * variants; ++i) {
      // Stepping by 7 visits every colour in each row as long as count is no multiple of 7. The
      // row number shifts the pairing: with 150 colours in 4 variants, row 0 joins even colours to
      // even variants only, and row 1 supplies the other half.
      const int k = static_cast<int>((i * 7 + y) % count), variant = static_cast<int>(i % variants);
      picture.pixels.push_back(
          {form(k % 64, variant), form(k / 64 * 20, variant), form(k * 37 % 64, variant)});
    }
  }
  return picture;
}

std::set<uint8_t> FixedIndices(const FixedEntries& fixed) {
  std::set<uint8_t> indices;
  for (size_t i = 0; i < fixed.size(); ++i) {
    if (fixed[i]) indices.insert(static_cast<uint8_t>(i));
  }
  return indices;
}

// The distinct field counts colours after reduction to DAC levels, so the 600-colour case expects
// 150.
struct ExactCase {
  const char* what;
  RgbPicture picture;
  FixedEntries fixed;
  size_t distinct;
};

TEST(Quantise, KeepsEveryColourWhenTheSixBitColoursFitTheFreeEntries) {
  const ExactCase cases[] = {
      {"one colour", Colours(1), {}, 1},
      {"256 colours, all entries free", Colours(256), {}, 256},
      {"240 colours beside the show's 16", Colours(240), kaaxtool::ShowFixedEntries(), 240},
      {"600 8-bit colours on 150 DAC colours", Colours(150, 4), {}, 150},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.what);
    QuantiseOptions options;
    options.fixed = c.fixed;
    const kaaxtool::Quantised result = Quantise(c.picture, options);
    EXPECT_TRUE(result.exact);
    EXPECT_EQ(result.distinct_colours, c.distinct);
    const std::set<uint8_t> fixed = FixedIndices(c.fixed);
    for (size_t i = 0; i < c.picture.pixels.size(); ++i) {
      const uint8_t index = result.picture.pixels[i];
      // ASSERT ends the test at the first wrong pixel instead of reporting hundreds.
      ASSERT_EQ(result.picture.palette[index], AsTheDacShowsIt(c.picture.pixels[i]))
          << "pixel " << i;
      ASSERT_EQ(fixed.count(index), 0u) << "pixel " << i << " uses fixed entry " << int(index);
    }
  }
}

TEST(Quantise, LeavesTheFixedEntriesToTheShowEvenForTheirOwnColours) {
  // The fixed colours themselves (black among them) and far more colours than entries.
  RgbPicture picture = PhotoLike(96, 60);
  // Each show colour's index doubles as a pixel position, which puts all of them into the picture.
  // A quantiser that matched against the whole palette would pick the fixed entries for these
  // pixels.
  for (const kaaxtool::ShowColour& c : kaaxtool::ShowColours) picture.pixels[c.index] = c.colour;
  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither ? "dithered" : "nearest colour");
    QuantiseOptions options;
    options.fixed = kaaxtool::ShowFixedEntries();
    options.dither = dither;
    const kaaxtool::Quantised result = Quantise(picture, options);
    EXPECT_FALSE(result.exact);
    const std::set<uint8_t> fixed = FixedIndices(options.fixed);
    for (uint8_t index : result.picture.pixels) ASSERT_EQ(fixed.count(index), 0u) << int(index);
    for (const kaaxtool::ShowColour& c : kaaxtool::ShowColours)
      EXPECT_EQ(result.picture.palette[c.index], c.colour);
  }
}

TEST(Quantise, GivesTheSameBytesForTheSamePicture) {
  const RgbPicture picture = PhotoLike(96, 60);
  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither ? "dithered" : "nearest colour");
    QuantiseOptions options;
    options.dither = dither;
    const kaaxtool::Quantised first = Quantise(picture, options);
    const kaaxtool::Quantised second = Quantise(picture, options);
    // Comparing encoded files covers pixels and palette in one step. The encoder needs an even
    // width, which 96 is.
    EXPECT_EQ(kaaxtool::EncodePcx(first.picture), kaaxtool::EncodePcx(second.picture));
  }
}

// Grey from black to white with two free entries: without dithering each area takes the
// nearer of the two greys, with it the mix of both averages out near the area's own grey
// (for every area whose grey lies between the two).
TEST(Quantise, DitheringKeepsTheAverageColourOfEachArea) {
  RgbPicture ramp;
  ramp.width = 256;
  ramp.height = 32;
  for (uint32_t y = 0; y < ramp.height; ++y) {
    for (uint32_t x = 0; x < ramp.width; ++x)
      ramp.pixels.push_back({uint8_t(x), uint8_t(x), uint8_t(x)});
  }
  FixedEntries fixed;
  // Everything from entry 2 up is taken, which leaves entries 0 and 1 for the greys.
  for (size_t i = 2; i < fixed.size(); ++i) fixed[i] = Rgb{255, 0, 0};

  auto area_error = [&](bool dither) {
    QuantiseOptions options;
    options.fixed = fixed;
    options.dither = dither;
    const IndexedPicture out = Quantise(ramp, options).picture;
    // The quantiser may put the two greys in either order, so they are sorted here.
    const int darker = std::min(out.palette[0].red, out.palette[1].red);
    const int lighter = std::max(out.palette[0].red, out.palette[1].red);
    double error = 0;
    int areas = 0;
    for (uint32_t ax = 0; ax < ramp.width; ax += 16) {
      double source = 0, shown = 0;
      // Only the middle 16 rows count, so each area is 16 x 16 = 256 pixels, the divisor used
      // below.
      for (uint32_t y = 8; y < 24; ++y) {
        for (uint32_t x = ax; x < ax + 16; ++x) {
          source += ramp.at(x, y).red;
          shown += out.palette[out.pixels[y * ramp.width + x]].red;
        }
      }
      // No mix of two greys can average outside their range. The first area averages 7.5 and is
      // skipped if the darker grey is above that.
      if (source / 256 < darker || source / 256 > lighter) continue;
      // Errors cancel within an area but not between areas, because the absolute value is taken
      // per area.
      error += std::abs(source - shown) / 256;
      ++areas;
    }
    EXPECT_GE(areas, 6);
    return error / areas;
  };
  const double plain = area_error(false), dithered = area_error(true);
  EXPECT_LT(dithered, 4.0);
  // An average dithered error of 3 levels passes only if the plain error is above 15.
  EXPECT_LT(dithered * 5, plain);
}

TEST(Quantise, RefusesAPaletteWithNoFreeEntry) {
  QuantiseOptions options;
  // An entry counts as taken once it holds any colour, even black. Four colours would fit easily
  // otherwise.
  for (auto& entry : options.fixed) entry = Rgb{};
  EXPECT_THROW(Quantise(Colours(4), options), std::invalid_argument);
}

}  // namespace
}  // namespace kaaxtool_test
