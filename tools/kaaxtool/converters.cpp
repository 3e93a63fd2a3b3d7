// The converters' first form, over the command line's own pieces: the bytes are the commands'
// bytes, the messages for now only the first of them.
#include "converters.h"

#include <string>

#include "ovr_codec.h"
#include "pcx.h"
#include "picture_colours.h"
#include "quantise.h"

namespace kaaxtool {

// Turns decoded RGBA pixels or UTF-8 text into file bytes, handing refusals back as text in
// `error`. A picture is checked, laid over black, quantised around the show's fixed entries,
// widened to an even width and encoded as PCX.
Converted IntroPictureFromImage(const RgbaImage& image, std::string_view input_name) {
  Converted result;
  if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4 ||
      image.width == 0 || image.height == 0) {
    result.error = std::string(input_name) + ": not a picture";
    return result;
  }
  RgbPicture rgb;
  rgb.width = image.width;
  rgb.height = image.height;
  rgb.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < rgb.pixels.size(); ++i) {
    const uint8_t* p = &image.rgba[4 * i];
    const auto over_black = [&](uint8_t level) {
      // Adding 127 rounds to the nearest level: 200 at alpha 127 gives 25,527 / 255 = 100, where
      // plain division gives 99.
      return static_cast<uint8_t>((level * p[3] + 127) / 255);
    };
    rgb.pixels[i] = {over_black(p[0]), over_black(p[1]), over_black(p[2])};
  }
  QuantiseOptions options;
  options.fixed = ShowFixedEntries();
  IndexedPicture picture = Quantise(rgb, options).picture;
  if (picture.width % 2 != 0) {
    IndexedPicture wider = picture;
    wider.width = picture.width + 1;
    wider.pixels.clear();
    for (uint32_t y = 0; y < picture.height; ++y) {
      const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
      wider.pixels.insert(wider.pixels.end(), row, row + picture.width);
      // Repeats the row's last index, so a width of 5 becomes 6 without needing a new palette
      // entry. `row` points into `picture`, so growing `wider` leaves it valid.
      wider.pixels.push_back(row[picture.width - 1]);
    }
    picture = wider;
  }
  result.bytes = EncodePcx(picture);
  return result;
}

Converted ScrollerFromText(std::string_view utf8_text, std::string_view input_name) {
  Converted result;
  const ovr::Encoded encoded = ovr::EncodeText(utf8_text);
  for (const ovr::Problem& problem : encoded.problems) {
    if (!result.error.empty()) result.error += '\n';
    result.error += std::string(input_name) + ": " + ovr::Describe(problem);
  }
  // One problem is enough to leave `bytes` empty, so a caller never gets a partial file beside an
  // error.
  if (result.ok()) result.bytes = encoded.bytes;
  return result;
}

}  // namespace kaaxtool
