// Reading PNGs through lodepng: a palette PNG's indices taken as they are stored, every type
// also as 8-bit RGBA laid over black; and writing indexed PNGs, encoded as kaax's screenshots
// are.
#include "png.h"

#include <lodepng.h>

#include "images/indexed_png.h"
#include "input_limits.h"

namespace kaaxtool {

namespace {

constexpr unsigned EightBits = 8;
constexpr size_t PngHeaderBytes = 33;  // the signature and the IHDR chunk: the size

InputError Unreadable(const std::string& name, unsigned error) {
  return InputError(name + ": not a readable PNG file: " + lodepng_error_text(error));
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

PngImage DecodePng(InputFile& file) {
  const std::string& name = file.name();
  lodepng::State state;
  unsigned width = 0, height = 0;
  const std::span<const uint8_t> header = file.Start(PngHeaderBytes);
  if (const unsigned error =
          lodepng_inspect(&width, &height, &state, header.data(), header.size())) {
    throw Unreadable(name, error);
  }
  if (std::string problem = PixelCountProblem(name, width, height); !problem.empty())
    throw InputError(problem);
  const std::span<const uint8_t> bytes = file.Whole(MaxPictureFileBytes, "a picture file");
  state.decoder.color_convert = 0;
  std::vector<unsigned char> raw;
  if (const unsigned error =
          lodepng::decode(raw, width, height, state, bytes.data(), bytes.size())) {
    throw Unreadable(name, error);
  }
  PngImage input;
  const LodePNGColorMode& stored = state.info_png.color;
  if (stored.colortype == LCT_PALETTE) input.indexed = UnpackPalettePng(raw, stored, width, height);

  if (const unsigned error = lodepng::decode(input.rgba.rgba, width, height, bytes.data(),
                                             bytes.size(), LCT_RGBA, EightBits)) {
    throw Unreadable(name, error);
  }
  input.rgba.width = width;
  input.rgba.height = height;
  return input;
}

PngInput ReadPng(const std::string& name) {
  InputFile file(name);
  PngImage image = DecodePng(file);
  return {LaidOverBlack(image.rgba), std::move(image.indexed)};
}

void WriteIndexedPng(const std::string& output, const IndexedPicture& picture) {
  std::string failure;
  const std::vector<uint8_t> png = images::EncodeIndexedPng(
      picture.width, picture.height, picture.pixels, picture.palette, failure);
  if (!failure.empty()) throw InputError("cannot write " + OutputName(output) + ": " + failure);
  WriteOutput(output, png);
}

}  // namespace kaaxtool
