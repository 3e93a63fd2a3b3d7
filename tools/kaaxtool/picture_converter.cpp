// The picture converter: a decoded picture into the 8-bit PCX the intro draws, its colours
// kept exactly when they fit, else through our quantiser, with the messages of `kaaxtool pcx`.
#include <stdexcept>
#include <string>

#include "converters.h"
#include "counted.h"
#include "input_limits.h"
#include "pcx.h"
#include "picture_colours.h"
#include "picture_fit.h"
#include "quantise.h"

namespace kaaxtool {

namespace {

// Turns a decoded RGBA picture into PCX bytes, with a summary and notes for the user. ImageProblem
// runs first, and the later steps lean on the sizes it has checked. The picture is then refitted
// if asked, given indices and a palette, widened to an even row length and encoded. Bad input
// comes back as text in the result's error, while stored indices of the wrong size are thrown as a
// caller's mistake.
constexpr uint32_t MaxPcxSide = 0xFFFF;
constexpr size_t RgbaBytes = 4;

// Adding 127 before the division rounds to the nearest level: 200 at alpha 128 is (25600 + 127) /
// 255 = 100. Alpha 255 gives the level back unchanged and alpha 0 gives 0.
uint8_t OverBlack(uint8_t level, uint8_t alpha) {
  return static_cast<uint8_t>((level * alpha + 127) / 255);
}

// What is wrong with the image as an input, in kaaxtool's words; empty when nothing is.
std::string ImageProblem(const RgbaImage& image, std::string_view input_name) {
  const std::string name(input_name);
  if (std::string problem = PixelCountProblem(name, image.width, image.height); !problem.empty())
    return problem;
  // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits.
  const uint64_t pixels = uint64_t{image.width} * image.height;
  if (pixels == 0)
    return name + ": a picture of " + PixelSize(image.width, image.height) +
           " has nothing to convert";
  // LaidOverBlack reads four bytes for each pixel without a check of its own, so the size must
  // match exactly here: a 2 x 3 picture needs 24 bytes.
  if (image.rgba.size() != pixels * RgbaBytes) {
    return name + ": " + Counted(image.rgba.size(), "byte") + " of RGBA data for a picture of " +
           PixelSize(image.width, image.height) + ", which needs " +
           std::to_string(pixels * RgbaBytes);
  }
  // The width limit is one below the height's because an odd width still gains a column: 65535
  // would become 65536, which no longer fits in 16 bits.
  if (image.width > MaxPcxSide - 1 || image.height > MaxPcxSide) {
    return name + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) +
           " pixels is larger than a PCX picture can be (" + std::to_string(MaxPcxSide - 1) +
           " x " + std::to_string(MaxPcxSide) + ")";
  }
  return {};
}

// PCX rows are an even number of bytes; ours carry no padding, so that they read the same in
// every loader, and an odd-width picture gains one column: a copy of its last.
IndexedPicture WithEvenWidth(const IndexedPicture& picture) {
  // Copying the whole picture carries its palette along; the width and pixels are then rebuilt.
  IndexedPicture wider = picture;
  wider.width = picture.width + 1;
  wider.pixels.clear();
  for (uint32_t y = 0; y < picture.height; ++y) {
    const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
    wider.pixels.insert(wider.pixels.end(), row, row + picture.width);
    // Needs a width of at least 1, which an odd width guarantees. A row a b c becomes a b c c.
    wider.pixels.push_back(row[picture.width - 1]);
  }
  return wider;
}

}  // namespace

// The caller must have checked that rgba holds width x height x 4 bytes. Alpha is used up here and
// does not reach the result.
RgbPicture LaidOverBlack(const RgbaImage& image) {
  RgbPicture rgb;
  rgb.width = image.width;
  rgb.height = image.height;
  rgb.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < rgb.pixels.size(); ++i) {
    const uint8_t* p = &image.rgba[RgbaBytes * i];
    rgb.pixels[i] = {OverBlack(p[0], p[3]), OverBlack(p[1], p[3]), OverBlack(p[2], p[3])};
  }
  return rgb;
}

Converted ConvertPicture(const RgbaImage& given, std::string_view input_name,
                         const PictureOptions& options) {
  Converted result;
  result.error = ImageProblem(given, input_name);
  // Nothing below may run on a faulty picture, so the error is returned with no bytes, notes or
  // summary.
  if (!result.ok()) return result;
  const std::string name(input_name);

  // A fitted picture is a new one, of new colours: a palette PNG's own indices no longer apply.
  const bool refit = Refits(options.fit, given.width, given.height);
  // Declared outside the if because the reference below may point to it until the end of the
  // method; without a refit, the given picture is used in place and not copied.
  RgbaImage fitted;
  if (refit) fitted = FittedToFrame(given, options.fit);
  const RgbaImage& image = refit ? fitted : given;
  const std::string fitting = refit ? ", fitted from " + std::to_string(given.width) + " x " +
                                          std::to_string(given.height) + " by " +
                                          std::string(FitName(options.fit.fit))
                                    : "";

  IndexedPicture picture;
  std::string colours;
  // With keep_palette set but no stored indices, or after a refit, the picture still goes through
  // the quantiser, only without the show's entries being fixed.
  if (options.keep_palette && options.stored_indices && !refit) {
    picture = *options.stored_indices;
    if (picture.width != image.width || picture.height != image.height)
      throw std::invalid_argument("the stored indices are not the image's size");
    colours = "the PNG's own indices and palette";
  } else {
    QuantiseOptions quantise;
    // Fixing the show's entries keeps the picture's colours out of the slots that the frame, text
    // and bobs are drawn with.
    if (!options.keep_palette) quantise.fixed = ShowFixedEntries();
    quantise.dither = options.dither;
    Quantised quantised = Quantise(LaidOverBlack(image), quantise);
    picture = std::move(quantised.picture);
    size_t free_entries = 0;
    // An entry without a fixed colour counts as free, so the 16 indices in ShowColours are left
    // out of the total when they are fixed.
    for (const auto& entry : quantise.fixed) free_entries += !entry;
    colours = Counted(quantised.distinct_colours, "colour") + " in 6-bit levels, " +
              (quantised.exact  ? "kept exactly"
               : options.dither ? "quantised with dithering"
                                : "quantised") +
              " into the " + Counted(free_entries, "free palette entry", "free palette entries");
  }

  // The note is built before the picture is replaced, as it quotes the old width. The frame check,
  // encoding and summary below then see the new one: 319 pixels wide is reported as 320.
  if (picture.width % 2 != 0) {
    result.notes.push_back(name + " is " + Counted(picture.width, "pixel") +
                           " wide; kaaxtool writes rows of an even number of pixels, with no "
                           "padding, so its last column is repeated once (" +
                           PixelSize(picture.width + 1, picture.height) + ")");
    picture = WithEvenWidth(picture);
  }
  // A refitted picture is exactly 318 x 185 and so gets neither this note nor the one above.
  if (picture.width > FramedWidth || picture.height > FramedHeight) {
    result.notes.push_back("the show's frame shows " + std::to_string(FramedWidth) + " x " +
                           std::to_string(FramedHeight) + " pixels from (" +
                           std::to_string(PictureLeft) + ", " + std::to_string(PictureTop) +
                           "); the rest of this " + std::to_string(picture.width) + " x " +
                           std::to_string(picture.height) + " picture is covered or cut off");
  }
  result.bytes = EncodePcx(picture);
  result.summary = PixelSize(picture.width, picture.height) + fitting + ", " + colours;
  return result;
}

Converted IntroPictureFromImage(const RgbaImage& image, std::string_view input_name,
                                const FitChoice& fit) {
  // Everything but the fit stays at the defaults of PictureOptions.
  PictureOptions options;
  options.fit = fit;
  return ConvertPicture(image, input_name, options);
}

}  // namespace kaaxtool
