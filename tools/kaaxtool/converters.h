// kaaxtool's two converters as a library of their own: a decoded picture into kaax.dat, a UTF-8
// text into kaax.ovr. No files and no terminal: `pcx`, `ovr encode` and the web page call them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kaaxtool {

struct IndexedPicture;  // pcx.h
struct RgbPicture;      // pcx.h

// A decoded picture: 4 bytes a pixel (red, green, blue, alpha, 8 bits each, not premultiplied),
// rows top to bottom, no padding between them.
struct RgbaImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// A converter's result: the file's bytes, or the message kaaxtool prints for the same input.
// Bad input is always a result; the converters throw only for a fault of their own or when
// memory runs out, so a caller built with -fexceptions needs no handler to show the message.
struct Converted {
  std::vector<uint8_t> bytes;  // the whole file; empty when refused
  // What kaaxtool prints after "kaaxtool COMMAND: " when it refuses the input, naming the
  // input by the name given. A refused text has a line for each problem, joined by '\n'.
  std::string error;
  // On success: what kaaxtool prints after "kaaxtool pcx: note: " (an odd width made even, a
  // picture larger than the show's frame), one a note, ...
  std::vector<std::string> notes;
  // ... and what it reports after "OUT: " ("318 x 185 pixels, 907 colours in 6-bit levels,
  // quantised into the 240 free palette entries"); for the scroller file, its lines ("3 lines").
  std::string summary;
  bool ok() const { return error.empty(); }
};

// ---- The web page's entry points ---------------------------------------------------------

// How a picture is made to fill the show's frame of 318 x 185 pixels (picture_fit.h). A picture
// of exactly that size is taken as it is under every choice.
enum class Fit {
  None,     // taken as it is: the frame shows its top-left 318 x 185 pixels
  Cover,    // scaled to fill the frame, what sticks out cut off equally on both sides
  Contain,  // scaled to fit inside the frame, centred, the rest in the background colour
};

struct FitChoice {
  Fit fit = Fit::None;
  std::array<uint8_t, 3> background{0, 0, 0};  // Contain's, red, green and blue
};

// What `kaaxtool pcx --fit FIT IN.png kaax.dat` writes with its other defaults (the show's own
// colours kept, no dithering), with `input_name` where kaaxtool names its input in a message.
// Transparent parts go over black. Refused: no pixels, RGBA data of another size than
// width x height x 4, more pixels than kaaxtool handles, more than a PCX holds.
Converted IntroPictureFromImage(const RgbaImage& image, std::string_view input_name,
                                const FitChoice& fit);

// What `kaaxtool ovr encode IN.txt kaax.ovr` writes from that text (with --show-every-line when
// `show_every_line`), or its message: every problem of the text by line and column (at most
// twenty, then how many more), or once for a file that is no UTF-8 text at all (UTF-16, a
// picture). A CR alone ends a line as LF does.
Converted ScrollerFromText(std::string_view utf8_text, std::string_view input_name,
                           bool show_every_line = false);

// ---- The same with the commands' options --------------------------------------------------

struct PictureOptions {
  FitChoice fit;              // --fit and --background
  bool dither = false;        // --dither: Floyd-Steinberg when the colours do not fit
  bool keep_palette = false;  // --keep-palette: no entry kept for the show's colours
  // A palette PNG's own indices and palette, same size as the image, which --keep-palette
  // writes as they are unless the picture is fitted; null for any other input.
  const IndexedPicture* stored_indices = nullptr;
};
Converted ConvertPicture(const RgbaImage& image, std::string_view input_name,
                         const PictureOptions& options);

// --seed: the start of the choice of keys and bytes (ovr::DefaultSeed by default);
// --show-every-line: one more line, empty, ends the file, since the intro never shows the last.
Converted EncodeScroller(std::string_view utf8_text, std::string_view input_name, uint32_t seed,
                         bool show_every_line = false);

// The picture the quantiser sees: each colour laid over black by its alpha, 8-bit levels.
// The image's data must be width x height x 4 bytes.
RgbPicture LaidOverBlack(const RgbaImage& image);

}  // namespace kaaxtool
