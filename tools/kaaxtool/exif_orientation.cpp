// A JPEG's EXIF orientation: the one tag read from the TIFF directory of its APP1 segment, and
// the eight ways of turning a stored picture upright that the tag names.
#include <string_view>

#include "picture_file.h"

namespace kaaxtool {

namespace {

constexpr std::string_view ExifMark{"Exif\0\0", 6};
constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t ShortType = 3;
constexpr size_t DirectoryEntryBytes = 12;
constexpr int Upright0 = 1;
constexpr size_t RgbaBytes = 4;

// TIFF's words in the byte order its header names ("II" little-endian, "MM" big-endian).
struct TiffReader {
  std::span<const uint8_t> tiff;
  bool little;
  bool Has(size_t at, size_t count) const { return at <= tiff.size() && count <= tiff.size() - at; }
  uint16_t Word(size_t at) const {
    return little ? uint16_t(tiff[at] | tiff[at + 1] << 8) : uint16_t(tiff[at] << 8 | tiff[at + 1]);
  }
  uint32_t Long(size_t at) const {
    return little ? uint32_t(Word(at)) | uint32_t(Word(at + 2)) << 16
                  : uint32_t(Word(at)) << 16 | uint32_t(Word(at + 2));
  }
};

}  // namespace

int ExifOrientation(std::span<const uint8_t> app1) {
  if (app1.size() < ExifMark.size() ||
      std::string_view(reinterpret_cast<const char*>(app1.data()), ExifMark.size()) != ExifMark)
    return Upright0;
  const std::span<const uint8_t> tiff = app1.subspan(ExifMark.size());
  if (tiff.size() < 8) return Upright0;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return Upright0;
  const TiffReader reader{tiff, little};
  const uint32_t directory = reader.Long(4);
  if (!reader.Has(directory, 2)) return Upright0;
  const uint16_t entries = reader.Word(directory);
  for (uint16_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + size_t{i} * DirectoryEntryBytes;
    if (!reader.Has(entry, DirectoryEntryBytes)) break;
    if (reader.Word(entry) != OrientationTag) continue;
    const uint16_t value = reader.Word(entry + 8);
    if (reader.Word(entry + 2) != ShortType || value < 1 || value > 8) return Upright0;
    return value;
  }
  return Upright0;
}

RgbaImage Upright(const RgbaImage& stored, int orientation) {
  if (orientation <= Upright0 || orientation > 8) return stored;
  const uint32_t w = stored.width, h = stored.height;
  const bool turned = orientation >= 5;  // a quarter turn: the sides swap
  RgbaImage upright{turned ? h : w, turned ? w : h, {}};
  upright.rgba.resize(stored.rgba.size());
  for (uint32_t y = 0; y < upright.height; ++y) {
    for (uint32_t x = 0; x < upright.width; ++x) {
      uint32_t sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;  // mirrored
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;                        // upside down
        case 4: sy = h - 1 - y; break;  // mirrored upside down
        case 5:
          sx = y;
          sy = x;
          break;  // mirrored, a quarter left
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;  // a quarter left: turn right
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;  // mirrored, a quarter right
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;  // a quarter right: turn left
        default: break;
      }
      const uint8_t* from = &stored.rgba[(size_t{sy} * w + sx) * RgbaBytes];
      std::copy(from, from + RgbaBytes, &upright.rgba[(size_t{y} * upright.width + x) * RgbaBytes]);
    }
  }
  return upright;
}

}  // namespace kaaxtool
