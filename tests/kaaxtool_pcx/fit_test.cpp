// Fitting pictures to the show's frame of 318 x 185: cover keeps the middle and fills the frame,
// contain shows all of the picture on the background colour, none and the frame's own size
// change nothing. Judged on the PCX as the intro's loader decodes it.
#include "pcx_test_support.h"
#include "picture_colours.h"
#include "picture_fit.h"

namespace kaaxtool_test {
namespace {

using kaaxtool::FitChoice;
using kaaxtool::RgbaImage;

// A picture of vertical stripes, each `widths[i]` pixels wide in `colours[i]`.
RgbaImage Stripes(uint32_t height, const std::vector<std::pair<uint32_t, Rgb>>& stripes) {
  RgbaImage image;
  for (const auto& stripe : stripes) image.width += stripe.first;
  image.height = height;
  for (uint32_t y = 0; y < height; ++y) {
    for (const auto& [width, colour] : stripes) {
      for (uint32_t x = 0; x < width; ++x)
        image.rgba.insert(image.rgba.end(), {colour.red, colour.green, colour.blue, 255});
    }
  }
  return image;
}

RgbaImage Transposed(const RgbaImage& image) {
  RgbaImage turned{image.height, image.width, std::vector<uint8_t>(image.rgba.size())};
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      std::copy_n(&image.rgba[(size_t{y} * image.width + x) * 4], 4,
                  &turned.rgba[(size_t{x} * turned.width + y) * 4]);
  return turned;
}

struct Shown {
  kaaxtool::IndexedPicture picture;
  std::string summary;
  Rgb at(uint32_t x, uint32_t y) const {
    return picture.palette[picture.pixels[size_t{y} * picture.width + x]];
  }
};

Shown Fitted(const RgbaImage& image, kaaxtool::Fit fit, Rgb background = {0, 0, 0}) {
  kaaxtool::PictureOptions options;
  options.fit = {fit, {background.red, background.green, background.blue}};
  const kaaxtool::Converted converted = kaaxtool::ConvertPicture(image, "in", options);
  EXPECT_TRUE(converted.ok()) << converted.error;
  return {kaaxtool::DecodeAsLoader(converted.bytes, "in").picture, converted.summary};
}

// Within two 6-bit levels: the resampler's filters ring a little at a stripe's edge.
bool Near(Rgb a, Rgb b) {
  const auto close = [](int x, int y) { return std::abs(x - y) <= 8; };
  return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
}

constexpr Rgb Red{252, 0, 0}, Green{0, 252, 0}, Blue{0, 0, 252}, Magenta{255, 0, 255};
constexpr Rgb Black{0, 0, 0};

TEST(FitToFrame, ThePicturesOfTheFramesOwnSizeAndNoneAreTakenAsTheyAre) {
  const RgbPicture photo = PhotoLike(kaaxtool::FramedWidth, kaaxtool::FramedHeight);
  RgbaImage image{photo.width, photo.height, {}};
  for (const Rgb& c : photo.pixels)
    image.rgba.insert(image.rgba.end(), {c.red, c.green, c.blue, 255});
  const kaaxtool::Converted as_it_is = kaaxtool::ConvertPicture(image, "in", {});
  for (const kaaxtool::Fit fit : {kaaxtool::Fit::Cover, kaaxtool::Fit::Contain}) {
    kaaxtool::PictureOptions options;
    options.fit.fit = fit;
    const kaaxtool::Converted fitted = kaaxtool::ConvertPicture(image, "in", options);
    EXPECT_EQ(fitted.bytes, as_it_is.bytes) << kaaxtool::FitName(fit);
    EXPECT_EQ(fitted.summary, as_it_is.summary);
  }
  EXPECT_FALSE(kaaxtool::Refits({kaaxtool::Fit::None, {}}, 4000, 3000));
}

TEST(FitToFrame, CoverFillsTheFrameFromThePicturesMiddle) {
  // Twice the frame's width: cover takes the middle half, the green stripe, whole.
  const RgbaImage wide = Stripes(185, {{159, Red}, {318, Green}, {159, Blue}});
  for (const RgbaImage& image : {wide, Transposed(wide)}) {
    const bool tall = image.height > image.width;
    SCOPED_TRACE(tall ? "tall" : "wide");
    const Shown shown = Fitted(image, kaaxtool::Fit::Cover);
    ASSERT_EQ(shown.picture.width, kaaxtool::FramedWidth);
    ASSERT_EQ(shown.picture.height, kaaxtool::FramedHeight);
    if (!tall) {
      // The outermost columns' filters reach over the cut into the red and the blue.
      for (uint32_t x : {3u, 159u, 314u}) EXPECT_TRUE(Near(shown.at(x, 90), Green)) << x;
    } else {
      // 185 x 636 on its side: scaled to 318 wide, the middle 185 rows of 1093 are green.
      EXPECT_TRUE(Near(shown.at(159, 0), Green));
      EXPECT_TRUE(Near(shown.at(159, 184), Green));
    }
    EXPECT_NE(shown.summary.find("fitted from " + std::to_string(image.width) + " x " +
                                 std::to_string(image.height) + " by cover"),
              std::string::npos)
        << shown.summary;
  }
}

TEST(FitToFrame, ContainShowsAllOfThePictureOnTheBackgroundColour) {
  // Twice the frame's width: scaled to 318 x 93, centred between bands of 46 rows.
  const RgbaImage wide = Stripes(185, {{159, Red}, {318, Green}, {159, Blue}});
  const Shown shown = Fitted(wide, kaaxtool::Fit::Contain, Magenta);
  EXPECT_EQ(shown.at(0, 0), Magenta);
  EXPECT_EQ(shown.at(317, 45), Magenta);
  EXPECT_TRUE(Near(shown.at(2, 92), Red));
  EXPECT_TRUE(Near(shown.at(159, 92), Green));
  EXPECT_TRUE(Near(shown.at(315, 92), Blue));
  EXPECT_TRUE(Near(shown.at(159, 46), Green));
  EXPECT_TRUE(Near(shown.at(159, 138), Green));
  EXPECT_EQ(shown.at(159, 139), Magenta);
  EXPECT_EQ(shown.at(317, 184), Magenta);

  // A small picture is scaled up to the frame's height; the rest is black by default, not the
  // picture's first colour.
  const RgbaImage small = Stripes(80, {{50, Red}, {50, Green}});
  const Shown up = Fitted(small, kaaxtool::Fit::Contain);
  // 100 x 80 fits the frame as 231 x 185, from column 43.
  EXPECT_EQ(up.at(0, 90), Black);
  EXPECT_EQ(up.at(42, 90), Black);
  EXPECT_TRUE(Near(up.at(50, 90), Red));
  EXPECT_TRUE(Near(up.at(260, 90), Green));
  EXPECT_EQ(up.at(275, 0), Black);
  EXPECT_EQ(up.at(317, 184), Black);
}

TEST(FitToFrame, TransparentPartsGoOverBlackAsWhenTakenAsTheyAre) {
  RgbaImage clear = Stripes(370, {{636, Red}});
  for (size_t i = 3; i < clear.rgba.size(); i += 4) clear.rgba[i] = 0;
  const Shown shown = Fitted(clear, kaaxtool::Fit::Cover);
  EXPECT_EQ(shown.at(100, 100), Black);
}

TEST(FitToFrame, NamesAndColoursAreReadAsTheCommandLineGivesThem) {
  EXPECT_EQ(kaaxtool::FitFromName("cover"), kaaxtool::Fit::Cover);
  EXPECT_EQ(kaaxtool::FitFromName("contain"), kaaxtool::Fit::Contain);
  EXPECT_EQ(kaaxtool::FitFromName("none"), kaaxtool::Fit::None);
  EXPECT_EQ(kaaxtool::FitFromName("Cover"), std::nullopt);
  EXPECT_EQ(kaaxtool::ColourFromHex("#FF8000"), (std::array<uint8_t, 3>{255, 128, 0}));
  EXPECT_EQ(kaaxtool::ColourFromHex("0a0B0c"), (std::array<uint8_t, 3>{10, 11, 12}));
  for (const char* bad : {"", "#", "red", "#12345", "#1234567", "#12345g", "##123456"})
    EXPECT_EQ(kaaxtool::ColourFromHex(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace kaaxtool_test
