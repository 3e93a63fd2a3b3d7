// kaaxtool's PNG side: reading any PNG (grey, grey with alpha, RGB, RGBA, palette, any bit
// depth) as a true-colour picture, and writing an 8-bit indexed PNG that keeps every index.
#pragma once

#include <optional>
#include <string>

#include "command_files.h"
#include "pcx.h"

namespace kaaxtool {

struct PngInput {
  RgbPicture rgb;                         // transparent parts laid over black
  std::optional<IndexedPicture> indexed;  // a palette PNG's own indices and colours
};

// InputError naming the file when it is not a PNG lodepng can decode or too large. Only its
// header is read before its size is known to be one kaaxtool handles.
PngInput ReadPng(InputFile& file);
// The same for the file `name` ("-": standard input).
PngInput ReadPng(const std::string& name);

// The picture as an 8-bit palette PNG with all 256 colours, written as the output `output`
// ("-": standard output).
void WriteIndexedPng(const std::string& output, const IndexedPicture& picture);

}  // namespace kaaxtool
