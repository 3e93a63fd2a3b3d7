// The PCX file: writing our 8-bit run-length coded pictures and reading headers.
#include "pcx.h"

#include "counted.h"

namespace kaaxtool {

namespace {

constexpr uint16_t ScreenDpi = 72;  // readers want some density; the loader reads none

uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// One row: runs of up to 63 equal pixels as count and colour; a lone pixel below C0h as
// itself; a lone pixel of C0h or above as a run of one, since on its own it would be a count.
void EncodeRow(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
  for (size_t x = 0; x < row.size();) {
    const uint8_t colour = row[x];
    size_t run = 1;
    while (x + run < row.size() && run < PcxMaxRun && row[x + run] == colour) ++run;
    if (run == 1 && (colour & PcxCountBits) != PcxCountBits) {
      out.push_back(colour);
    } else {
      out.push_back(static_cast<uint8_t>(PcxCountBits | run));
      out.push_back(colour);
    }
    x += run;
  }
}

}  // namespace

PcxHeader ReadPcxHeader(std::span<const uint8_t> bytes, const std::string& name) {
  if (bytes.size() < PcxHeaderSize) {
    throw InputError(name + ": " + Counted(bytes.size(), "byte") +
                     " is too short for a PCX file (its header alone is " +
                     std::to_string(PcxHeaderSize) + " bytes)");
  }
  PcxHeader header;
  header.manufacturer = bytes[0];
  header.version = bytes[1];
  header.encoding = bytes[2];
  header.bits_per_pixel = bytes[3];
  header.x_min = Word(bytes, 4);
  header.y_min = Word(bytes, 6);
  header.x_max = Word(bytes, 8);
  header.y_max = Word(bytes, 10);
  header.horizontal_dpi = Word(bytes, 12);
  header.vertical_dpi = Word(bytes, 14);
  header.planes = bytes[65];
  header.bytes_per_line = Word(bytes, 66);
  header.palette_type = Word(bytes, 68);
  return header;
}

std::vector<uint8_t> EncodePcx(const IndexedPicture& picture) {
  if (picture.width == 0 || picture.height == 0 || picture.width > 0xFFFF ||
      picture.height > 0xFFFF) {
    throw std::invalid_argument("a PCX picture is 1 to 65535 pixels each way, not " +
                                std::to_string(picture.width) + " x " +
                                std::to_string(picture.height));
  }
  if (picture.width % 2 != 0) {
    throw std::invalid_argument("a PCX row without padding has an even width, not " +
                                std::to_string(picture.width));
  }
  std::vector<uint8_t> bytes(PcxHeaderSize, 0);
  bytes[0] = PcxManufacturerMark;
  bytes[1] = PcxVersion30;
  bytes[2] = PcxRunLengthCoded;
  bytes[3] = 8;
  PutWord(bytes, 8, static_cast<uint16_t>(picture.width - 1));
  PutWord(bytes, 10, static_cast<uint16_t>(picture.height - 1));
  PutWord(bytes, 12, ScreenDpi);
  PutWord(bytes, 14, ScreenDpi);
  bytes[65] = 1;
  PutWord(bytes, 66, static_cast<uint16_t>(picture.width));
  PutWord(bytes, 68, PcxPaletteTypeColour);

  const std::span<const uint8_t> pixels(picture.pixels);
  for (uint32_t y = 0; y < picture.height; ++y) {
    EncodeRow(pixels.subspan(static_cast<size_t>(y) * picture.width, picture.width), bytes);
  }
  bytes.push_back(PcxPaletteMarker);
  for (const Rgb& colour : picture.palette) {
    bytes.insert(bytes.end(), {colour.red, colour.green, colour.blue});
  }
  return bytes;
}

}  // namespace kaaxtool
