// Indexed PNGs through lodepng, without its re-encoding, and written through the output
// writer.
#include "images/indexed_png.h"

#include <fmt/format.h>
#include <lodepng.h>

#include <vector>

#include "files/output_file.h"

namespace images {

namespace {

// Both encoders check the size of the buffer, pass it to lodepng in memory, and report trouble by
// filling `failure` and returning no bytes. The file writer builds on the indexed encoder and goes
// to the disk only once encoding has succeeded. Nothing is kept between calls.
constexpr unsigned PaletteBitDepth = 8;
constexpr unsigned char Opaque = 255;

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(uint32_t width, uint32_t height,
                                      std::span<const uint8_t> pixels,
                                      std::span<const Rgb, 256> palette, std::string& failure) {
  // lodepng is given a bare pointer, so a short buffer would be read past its end. The cast comes
  // before the product: in 32 bits, 65536 x 65536 would wrap to 0 and pass.
  if (pixels.size() < static_cast<uint64_t>(width) * height) {
    failure =
        fmt::format("{} pixels are too few for a picture of {} x {}", pixels.size(), width, height);
    return {};
  }
  lodepng::State state;
  state.encoder.auto_convert = 0;  // keep the indices and all 256 colours as they are
  // Input and output modes get the same palette in the same order; if they differed, lodepng would
  // convert the pixels between them.
  for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
    mode->colortype = LCT_PALETTE;
    mode->bitdepth = PaletteBitDepth;
    for (const Rgb& colour : palette)
      lodepng_palette_add(mode, colour.red, colour.green, colour.blue, Opaque);
  }
  std::vector<unsigned char> png;
  if (const unsigned error = lodepng::encode(png, pixels.data(), width, height, state)) {
    failure = fmt::format("PNG encoding failed: {}", lodepng_error_text(error));
    return {};
  }
  return png;
}

std::vector<uint8_t> EncodeRgbPng(uint32_t width, uint32_t height, std::span<const uint8_t> rgb,
                                  std::string& failure) {
  // Three bytes a pixel: 320 x 200 needs 192000.
  if (rgb.size() < static_cast<uint64_t>(width) * height * 3) {
    failure = fmt::format("{} bytes are too few for a picture of {} x {} in red, green and blue",
                          rgb.size(), width, height);
    return {};
  }
  std::vector<unsigned char> png;
  // The bit depth is left at lodepng's default of 8, one byte per level.
  if (const unsigned error = lodepng::encode(png, rgb.data(), width, height, LCT_RGB)) {
    failure = fmt::format("PNG encoding failed: {}", lodepng_error_text(error));
    return {};
  }
  return png;
}

std::optional<std::string> WriteIndexedPng(const std::filesystem::path& file, uint32_t width,
                                           uint32_t height, std::span<const uint8_t> pixels,
                                           std::span<const Rgb, 256> palette) {
  std::string failure;
  const std::vector<uint8_t> png = EncodeIndexedPng(width, height, pixels, palette, failure);
  // The encoder sets `failure` only on an error, so an empty one means `png` is complete.
  if (!failure.empty()) return fmt::format("cannot write {}: {}", file.string(), failure);
  if (const int error = files::WriteFile(file, png)) return files::WriteFailure(file, error);
  return std::nullopt;
}

}  // namespace images
