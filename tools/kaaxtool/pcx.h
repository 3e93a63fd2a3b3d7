// kaaxtool's PCX side: the pictures it works on, the 8-bit PCX it writes, the header it reports
// and the decoding of a PCX exactly as the intro's picture loader decodes it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "images/colour.h"

namespace kaaxtool {

// ---- Pictures (pcx.cpp) -------------------------------------------------------------------

using Rgb = images::Rgb;
using Palette = std::array<Rgb, 256>;

// A true-colour picture, row by row from the top-left.
struct RgbPicture {
  uint32_t width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb& at(uint32_t x, uint32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
  const Rgb& at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// One colour index per pixel and the 256 colours they select, as 8-bit levels.
struct IndexedPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Palette palette{};
};

// Bad input: a file that is missing, unreadable or malformed. The message names the file and
// what is wrong with it; the commands report it and end with exit code 1.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The VGA's 6-bit colour levels. The PCX palette holds 8-bit levels; the loader shifts them
// right by 2, so we write each 6-bit level widened the way the DAC's output is shown
// (top bits repeated), which the loader turns back into the same level.
constexpr uint8_t DacLevels = 64;
constexpr uint8_t ToDacLevel(uint8_t level8) {
  return static_cast<uint8_t>((level8 * 63 + 127) / 255);
}
using images::WidenDacLevel;

// ---- The PCX file (pcx.cpp) ---------------------------------------------------------------

constexpr size_t PcxHeaderSize = 128;
constexpr size_t PcxPaletteBlockSize = 769;  // the marker, then 256 x red, green, blue
constexpr uint8_t PcxManufacturerMark = 10;  // byte 0 of every PCX
constexpr uint8_t PcxVersion30 = 5;          // the version that carries a 256-colour palette
constexpr uint8_t PcxRunLengthCoded = 1;
constexpr uint8_t PcxPaletteMarker = 12;
constexpr uint8_t PcxCountBits = 0xC0;  // both top bits set: a count byte
constexpr uint8_t PcxMaxRun = 0x3F;     // the longest run one count byte gives
constexpr uint16_t PcxPaletteTypeColour = 1;

// The header fields a PCX holds, read as they stand (words little-endian).
struct PcxHeader {
  uint8_t manufacturer = 0, version = 0, encoding = 0, bits_per_pixel = 0;
  uint16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  uint16_t horizontal_dpi = 0, vertical_dpi = 0;
  uint8_t planes = 0;
  uint16_t bytes_per_line = 0, palette_type = 0;

  // The sizes as the loader takes them: 16-bit differences plus one, a 0 among them standing
  // for 65536 (Xmax = Xmin - 1).
  uint32_t width() const { return LoaderSize(static_cast<uint16_t>(x_max - x_min + 1)); }
  uint32_t height() const { return LoaderSize(static_cast<uint16_t>(y_max - y_min + 1)); }
  static uint32_t LoaderSize(uint16_t size) { return size == 0 ? uint32_t{0x10000} : size; }
};

// Reads the header of `bytes`; a file shorter than the header is an InputError naming `name`.
PcxHeader ReadPcxHeader(std::span<const uint8_t> bytes, const std::string& name);

// The picture as an 8-bit, one-plane, run-length coded PCX with the palette block at its end.
// Runs never cross a row end, so readers that decode row by row and our loader, which decodes
// one stream, agree. The width must be even (rows need no padding byte): std::invalid_argument
// otherwise.
std::vector<uint8_t> EncodePcx(const IndexedPicture& picture);

// ---- What the intro makes of a picture file (intro_picture.cpp) ---------------------------
// One account of what the loader does with a file at the show's place, (1, 14): `info` says
// it, `png` draws it, and the tests hold it against the loader itself on the emulated PC.

enum class IntroOutcome {
  NoPicture,        // shorter than a header, or not a PCX: the loader returns, nothing drawn
  NotEightBit,      // a PCX of other than 8 bits per pixel: the same
  RunTimeError100,  // too short for its palette block: the picture drawn, then the read fails
  Drawn,            // decoded and drawn, the palette loaded or not; perhaps no row of it at all
};

struct IntroPicture {
  IntroOutcome outcome = IntroOutcome::NoPicture;
  PcxHeader header;  // as far as the file holds one
  uint64_t file_bytes = 0;
  uint32_t width = 0, height = 0;  // as the loader takes them: a size of 0 in 16 bits is 65536
  uint32_t padding = 0;            // bytes decoded and not drawn at each row's end
  bool decodes_rows = false;       // false when the end row wraps to the first row or above it
  uint64_t pixels_decoded = 0;     // of width x height; fewer when the data ends early
  uint64_t data_bytes_used = 0;    // bytes after the header the decoder took
  bool palette_loaded = false;     // the marker 12 stands 769 bytes before the end
  Palette palette{};               // what the DAC then shows, when loaded
  std::optional<IndexedPicture> picture;  // the decoded pixels (0 where none came), if kept

  uint64_t pixel_count() const { return uint64_t{width} * height; }
  bool draws_something() const { return decodes_rows && pixels_decoded > 0; }
};

// What the loader decides from the first 128 bytes alone: nothing drawn for a file shorter
// than a header, not a PCX or not of 8 bits per pixel; nothing when it reads on.
std::optional<IntroOutcome> HeaderOutcome(std::span<const uint8_t> start);

// The whole account of `bytes`. The decoded pixels are kept in `picture` when there are at
// most `keep_pixels` of them.
IntroPicture ReadAsIntro(std::span<const uint8_t> bytes, uint64_t keep_pixels);

// What the intro does instead of drawing the picture ("draws nothing: ...", "stops with
// run-time error 100: ..."), in the words `info` and `png` both use; empty when it draws some of
// it and goes on.
std::string WhyNotDrawn(const IntroPicture& intro);

// What the intro's loader makes of a PCX: the pixels it draws and the palette it loads.
struct LoadedPicture {
  IndexedPicture picture;       // pixels the loader never reaches stay 0
  bool palette_loaded = false;  // the marker 12 stands before the last 768 bytes
  size_t pixels_decoded = 0;    // less than width x height when the data ends early
  size_t data_bytes_used = 0;   // bytes after the header taken by the decoder
};

// The picture as ReadAsIntro decodes it, for the commands that show it: InputError naming the
// file and WhyNotDrawn for a file the intro draws none of or stops on, or for a picture of
// more than `max_pixels` pixels.
LoadedPicture DecodeAsLoader(std::span<const uint8_t> bytes, const std::string& name,
                             size_t max_pixels = size_t{1} << 26);

}  // namespace kaaxtool
