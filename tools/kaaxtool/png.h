// kaaxtool's PNG side: reading any PNG (grey, grey with alpha, RGB, RGBA, palette, any bit
// depth) as a true-colour picture, and writing an 8-bit indexed PNG that keeps every index.
#pragma once

#include <filesystem>
#include <optional>

#include "pcx.h"

namespace kaaxtool {

struct PngInput {
  RgbPicture rgb;                          // transparent parts laid over black
  std::optional<IndexedPicture> indexed;   // a palette PNG's own indices and colours
};

// InputError naming the file when it is missing, unreadable or not a PNG lodepng can decode.
PngInput ReadPng(const std::filesystem::path& file);

// The picture as an 8-bit palette PNG with all 256 colours, written beside `file` and renamed.
void WriteIndexedPng(const std::filesystem::path& file, const IndexedPicture& picture);

}  // namespace kaaxtool
