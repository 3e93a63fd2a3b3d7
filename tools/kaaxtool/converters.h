// kaaxtool's two converters as a library of their own: a decoded picture into kaax.dat, a UTF-8
// text into kaax.ovr. No files and no terminal: the command line and the web page both call them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kaaxtool {

// A decoded picture: 4 bytes a pixel (red, green, blue, alpha, 8 bits each, not premultiplied),
// rows top to bottom, no padding between them.
struct RgbaImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// A converter's result: the file's bytes, or the message kaaxtool prints for the same input.
// `error` is what follows "kaaxtool COMMAND: " on standard error; a refused text can have
// several problems, one a line, separated by '\n'. `bytes` is empty when `error` is not.
struct Converted {
  std::vector<uint8_t> bytes;
  std::string error;
  bool ok() const { return error.empty(); }
};

// What `kaaxtool pcx IN.png kaax.dat` writes with its defaults (the show's own colours kept,
// no dithering), with `input_name` where kaaxtool names its input in a message. Transparent
// parts go over black, as kaaxtool lays a PNG's alpha.
Converted IntroPictureFromImage(const RgbaImage& image, std::string_view input_name);

// What `kaaxtool ovr encode IN.txt kaax.ovr` writes from that text, or its message.
Converted ScrollerFromText(std::string_view utf8_text, std::string_view input_name);

}  // namespace kaaxtool
