// Reading PNGs through lodepng: a palette PNG's indices taken as they are stored, every type
// also as 8-bit RGBA laid over black; and writing indexed PNGs, encoded as kaax's screenshots
// are.
#include "png.h"

#include <lodepng.h>

#include <fmt/format.h>

#include "images/indexed_png.h"

namespace kaaxtool {

namespace {

constexpr unsigned EightBits = 8;
constexpr uint64_t MaxPixels = uint64_t{1} << 26;  // a picture of 64 Mi pixels is no intro picture
constexpr size_t PngHeaderBytes = 33;              // the signature and the IHDR chunk: the size

uint8_t OverBlack(uint8_t level, uint8_t alpha) {
  return static_cast<uint8_t>((level * alpha + 127) / 255);
}

// The stored indices of a palette PNG, unpacked: lodepng leaves rows of 1, 2 and 4-bit pixels
// packed with no padding between them, most significant bits first.
IndexedPicture UnpackPalettePng(const std::vector<unsigned char>& raw, const LodePNGColorMode& mode,
                                uint32_t width, uint32_t height) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  const size_t count = static_cast<size_t>(width) * height;
  picture.pixels.resize(count);
  const unsigned depth = mode.bitdepth;
  const unsigned mask = (1u << depth) - 1;
  for (size_t i = 0; i < count; ++i) {
    const size_t bit = i * depth;
    const unsigned shift = EightBits - depth - static_cast<unsigned>(bit % EightBits);
    picture.pixels[i] = static_cast<uint8_t>((raw[bit / EightBits] >> shift) & mask);
  }
  for (size_t i = 0; i < mode.palettesize && i < picture.palette.size(); ++i) {
    picture.palette[i] = {mode.palette[4 * i], mode.palette[4 * i + 1], mode.palette[4 * i + 2]};
  }
  return picture;
}

}  // namespace

PngInput ReadPng(InputFile& file) {
  const std::string& name = file.name();
  lodepng::State state;
  unsigned width = 0, height = 0;
  const std::span<const uint8_t> header = file.Start(PngHeaderBytes);
  if (const unsigned error =
          lodepng_inspect(&width, &height, &state, header.data(), header.size())) {
    throw InputError(
        fmt::format("{}: not a readable PNG file: {}", name, lodepng_error_text(error)));
  }
  if (static_cast<uint64_t>(width) * height > MaxPixels) {
    throw InputError(fmt::format("{}: a picture of {} x {} pixels is larger than kaaxtool handles",
                                 name, width, height));
  }
  const std::span<const uint8_t> bytes = file.Whole(MaxPictureFileBytes, "a picture file");
  state.decoder.color_convert = 0;
  std::vector<unsigned char> raw;
  if (const unsigned error =
          lodepng::decode(raw, width, height, state, bytes.data(), bytes.size())) {
    throw InputError(
        fmt::format("{}: not a readable PNG file: {}", name, lodepng_error_text(error)));
  }
  PngInput input;
  const LodePNGColorMode& stored = state.info_png.color;
  if (stored.colortype == LCT_PALETTE) input.indexed = UnpackPalettePng(raw, stored, width, height);

  std::vector<unsigned char> rgba;
  if (const unsigned error =
          lodepng::decode(rgba, width, height, bytes.data(), bytes.size(), LCT_RGBA, EightBits)) {
    throw InputError(
        fmt::format("{}: not a readable PNG file: {}", name, lodepng_error_text(error)));
  }
  input.rgb.width = width;
  input.rgb.height = height;
  input.rgb.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < input.rgb.pixels.size(); ++i) {
    const unsigned char* p = &rgba[4 * i];
    input.rgb.pixels[i] = {OverBlack(p[0], p[3]), OverBlack(p[1], p[3]), OverBlack(p[2], p[3])};
  }
  return input;
}

PngInput ReadPng(const std::string& name) {
  InputFile file(name);
  return ReadPng(file);
}

void WriteIndexedPng(const std::string& output, const IndexedPicture& picture) {
  std::string failure;
  const std::vector<uint8_t> png = images::EncodeIndexedPng(
      picture.width, picture.height, picture.pixels, picture.palette, failure);
  if (!failure.empty())
    throw InputError(fmt::format("cannot write {}: {}", OutputName(output), failure));
  WriteOutput(output, png);
}

}  // namespace kaaxtool
