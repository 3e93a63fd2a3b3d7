// Fitting a picture to the show's frame: the sizes and crops of cover and contain, and the
// resampling itself through stb_image_resize (built into stb_resize.cpp), in linear light.
#include "picture_fit.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "pcx.h"
#include "picture_colours.h"

namespace kaaxtool {

namespace {

// Fits a picture to the show's frame in three steps: it is flattened over black to RGB, resampled
// to the size the fit calls for, and copied into an opaque RGBA picture of the frame's size. Cover
// crops the source by fractions and fills the frame; contain scales the whole source and leaves a
// border in the background colour.
constexpr int RgbChannels = 3;
constexpr size_t RgbaBytes = 4;
constexpr uint8_t Opaque = 255;

// The picture laid over black, three bytes a pixel, as the resampler takes it.
std::vector<uint8_t> RgbOverBlack(const RgbaImage& image) {
  // Flattening before the resampling keeps colours hidden under transparent pixels from bleeding
  // into their neighbours. It also means that transparent parts turn black, not the background
  // colour.
  const RgbPicture rgb = LaidOverBlack(image);
  std::vector<uint8_t> bytes;
  bytes.reserve(rgb.pixels.size() * RgbChannels);
  for (const auto& pixel : rgb.pixels)
    bytes.insert(bytes.end(), {pixel.red, pixel.green, pixel.blue});
  return bytes;
}

// `source` (width x height) resampled to `out_width` x `out_height`, from the part of it between
// the fractions s0..s1 across and t0..t1 down.
std::vector<uint8_t> Resampled(const std::vector<uint8_t>& source, uint32_t width, uint32_t height,
                               int out_width, int out_height, float s0, float t0, float s1,
                               float t1) {
  std::vector<uint8_t> out(static_cast<size_t>(out_width) * out_height * RgbChannels);
  const int done = stbir_resize_region(
      source.data(), static_cast<int>(width), static_cast<int>(height),
      static_cast<int>(width) * RgbChannels, out.data(), out_width, out_height,
      out_width * RgbChannels, STBIR_TYPE_UINT8, RgbChannels, STBIR_ALPHA_CHANNEL_NONE, 0,
      STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT,
      STBIR_COLORSPACE_SRGB, nullptr, s0, t0, s1, t1);
  if (!done) throw std::bad_alloc();  // its only failure, once the sizes are sound
  return out;
}

// `extent` scaled by to/from, rounded to the nearest whole pixel, at least one.
int Scaled(uint32_t extent, uint32_t to, uint32_t from) {
  // Doubling both sides lets integer division round to nearest: 333 scaled by 318/1000 is (211788
  // + 1000) / 2000 = 106. The minimum of one keeps a very thin picture, such as 10000 x 1, from
  // vanishing.
  const uint64_t twice = uint64_t{extent} * to * 2 + from;
  return static_cast<int>(std::max<uint64_t>(1, twice / (uint64_t{from} * 2)));
}

}  // namespace

std::optional<Fit> FitFromName(std::string_view name) {
  // Looks names up through FitName, so each spelling is kept in one place. The match is exact,
  // including case.
  for (const Fit fit : {Fit::None, Fit::Cover, Fit::Contain}) {
    if (FitName(fit) == name) return fit;
  }
  return std::nullopt;
}

std::string_view FitName(Fit fit) {
  switch (fit) {
    case Fit::Cover: return "cover";
    case Fit::Contain: return "contain";
    case Fit::None: break;
  }
  return "none";
}

std::optional<std::array<uint8_t, 3>> ColourFromHex(std::string_view text) {
  if (text.starts_with('#')) text.remove_prefix(1);
  // Six digits exactly, which also keeps i / 2 within the three bytes below.
  if (text.size() != 6) return std::nullopt;
  std::array<uint8_t, 3> colour{};
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Two digits make one byte, high digit first: "80" gives 8, then 8 * 16 + 0 = 128.
    colour[i / 2] = static_cast<uint8_t>(colour[i / 2] * 16 + digit);
  }
  return colour;
}

bool Refits(const FitChoice& choice, uint32_t width, uint32_t height) {
  return choice.fit != Fit::None && (width != FramedWidth || height != FramedHeight);
}

RgbaImage FittedToFrame(const RgbaImage& image, const FitChoice& choice) {
  // Callers ask Refits first; a picture that needs no fitting is refused here like a malformed
  // one. The zero tests also protect the divisions by width and height below.
  if (!Refits(choice, image.width, image.height) || image.width == 0 || image.height == 0 ||
      image.rgba.size() != size_t{image.width} * image.height * RgbaBytes) {
    throw std::invalid_argument("no picture to fit to the frame");
  }
  const std::vector<uint8_t> source = RgbOverBlack(image);
  // Held in 64 bits so that the cross products comparing the two shapes do not wrap.
  const uint64_t w = image.width, h = image.height;
  // Wider than the frame: the frame's width decides contain, its height decides cover.
  const bool wider = w * FramedHeight > h * FramedWidth;

  std::vector<uint8_t> fitted;
  int left = 0, top = 0, fitted_width = FramedWidth, fitted_height = FramedHeight;
  if (choice.fit == Fit::Cover) {
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    if (wider) {
      // The share of the width that stays visible, with equal parts cut from left and right.
      const double kept = double(h) * FramedWidth / FramedHeight / double(w);
      s0 = static_cast<float>((1 - kept) / 2);
      s1 = static_cast<float>((1 + kept) / 2);
    } else {
      // The same for the height: 640 x 400 keeps 640 * 185 / 318 / 400 = 0.931 of it, so the rows
      // from about 0.035 to 0.965 are used.
      const double kept = double(w) * FramedHeight / FramedWidth / double(h);
      t0 = static_cast<float>((1 - kept) / 2);
      t1 = static_cast<float>((1 + kept) / 2);
    }
    fitted =
        Resampled(source, image.width, image.height, fitted_width, fitted_height, s0, t0, s1, t1);
  } else {
    if (wider) {
      // For 640 x 360 the height becomes 360 * 318 / 640 = 178.9, rounded to 179.
      fitted_height = std::min<int>(FramedHeight, Scaled(image.height, FramedWidth, image.width));
    } else {
      fitted_width = std::min<int>(FramedWidth, Scaled(image.width, FramedHeight, image.height));
    }
    // Centres the picture; an odd pixel left over goes to the right or bottom border. A height of
    // 179 leaves 6 rows, so top is 3.
    left = (FramedWidth - fitted_width) / 2;
    top = (FramedHeight - fitted_height) / 2;
    fitted = Resampled(source, image.width, image.height, fitted_width, fitted_height, 0, 0, 1, 1);
  }

  RgbaImage frame{FramedWidth, FramedHeight, {}};
  frame.rgba.resize(size_t{FramedWidth} * FramedHeight * RgbaBytes);
  for (int y = 0; y < FramedHeight; ++y) {
    for (int x = 0; x < FramedWidth; ++x) {
      uint8_t* out = &frame.rgba[(size_t(y) * FramedWidth + x) * RgbaBytes];
      const int fx = x - left, fy = y - top;
      const bool inside = fx >= 0 && fx < fitted_width && fy >= 0 && fy < fitted_height;
      // Under cover the offsets are 0 and the fitted size is the frame's, so the background is
      // used only by contain.
      const uint8_t* in = inside ? &fitted[(size_t(fy) * fitted_width + fx) * RgbChannels]
                                 : choice.background.data();
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = Opaque;
    }
  }
  return frame;
}

}  // namespace kaaxtool
