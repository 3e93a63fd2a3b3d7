// kaaxtool's PNG side: reading any PNG (grey, grey with alpha, RGB, RGBA, palette, any bit
// depth) as a true-colour picture, and writing an 8-bit indexed PNG that keeps every index.
#pragma once

#include <optional>
#include <string>

#include "command_files.h"
#include "converters.h"
#include "pcx.h"

namespace kaaxtool {

// A PNG as the converters take it: what a browser decodes it to, and a palette PNG's own
// indices and colours beside.
struct PngImage {
  RgbaImage rgba;                         // 8 bits a channel: 16-bit levels keep their high byte
  std::optional<IndexedPicture> indexed;  // a palette PNG's own indices and colours
};

// InputError naming the file when it is not a PNG lodepng can decode or too large. Only its
// header is read before its size is known to be one kaaxtool handles.
PngImage DecodePng(InputFile& file);

// The PNG as the picture converter sees it, transparent parts laid over black.
struct PngInput {
  RgbPicture rgb;
  std::optional<IndexedPicture> indexed;
};
// The same errors as DecodePng, for the file `name` ("-": standard input).
PngInput ReadPng(const std::string& name);

// The picture as an 8-bit palette PNG with all 256 colours, written as the output `output`
// ("-": standard output).
void WriteIndexedPng(const std::string& output, const IndexedPicture& picture);

}  // namespace kaaxtool
