// Indexed PNGs through lodepng, without its re-encoding, written beside their final name and
// renamed.
#include "images/indexed_png.h"

#include <fmt/format.h>
#include <lodepng.h>

#include <vector>

#include "files/atomic_write.h"

namespace images {

namespace {

constexpr unsigned PaletteBitDepth = 8;
constexpr unsigned char Opaque = 255;

}  // namespace

std::optional<std::string> WriteIndexedPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                                           std::span<const uint8_t> pixels, std::span<const Rgb, 256> palette) {
  if (pixels.size() < static_cast<uint64_t>(width) * height) {
    return fmt::format("cannot write {}: {} pixels are too few for a picture of {} x {}", file.string(),
                       pixels.size(), width, height);
  }
  lodepng::State state;
  state.encoder.auto_convert = 0;   // keep the indices and all 256 colours as they are
  for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
    mode->colortype = LCT_PALETTE;
    mode->bitdepth = PaletteBitDepth;
    for (const Rgb& colour : palette) lodepng_palette_add(mode, colour.red, colour.green, colour.blue, Opaque);
  }
  std::vector<unsigned char> png;
  if (const unsigned error = lodepng::encode(png, pixels.data(), width, height, state)) {
    return fmt::format("cannot write {}: PNG encoding failed: {}", file.string(), lodepng_error_text(error));
  }
  if (const int error = files::WriteFileAtomically(file, png)) return files::WriteFailure(file, error);
  return std::nullopt;
}

}  // namespace images
