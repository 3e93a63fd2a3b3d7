// Which kind of picture a file is, by its first bytes, and the decoder that reads it.
#include "picture_file.h"

#include <algorithm>
#include <string_view>

#include "input_limits.h"

namespace kaaxtool {

namespace {

// Picks a decoder from a file's opening bytes and returns the decoded picture. A PNG is handed on
// as an open file, while the other kinds are first read whole, up to a size limit. Twelve bytes
// are enough because the longest test, WebP's, ends with a mark at bytes 8 to 11.
constexpr size_t SniffBytes = 12;

// The length test comes first, so a file shorter than the mark simply does not match. The cast
// lets marks such as 0x89 compare equal where char is signed.
bool StartsWith(std::span<const uint8_t> bytes, size_t at, std::string_view mark) {
  return bytes.size() >= at + mark.size() &&
         std::equal(mark.begin(), mark.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

}  // namespace

PngImage DecodePicture(InputFile& file) {
  const std::span<const uint8_t> start = file.Start(SniffBytes);
  if (StartsWith(start, 0, "\x89PNG")) return DecodePng(file);
  const std::string& name = file.name();
  enum class Kind { Jpeg, Webp, Gif, Bmp } kind;
  if (StartsWith(start, 0, "\xFF\xD8\xFF")) {
    kind = Kind::Jpeg;
  } else if (StartsWith(start, 0, "RIFF") && StartsWith(start, 8, "WEBP")) {
    kind = Kind::Webp;
  } else if (StartsWith(start, 0, "GIF87a") || StartsWith(start, 0, "GIF89a")) {
    kind = Kind::Gif;
  } else if (StartsWith(start, 0, "BM")) {
    kind = Kind::Bmp;
  } else {
    throw InputError(name + ": not a picture kaaxtool reads (" + PictureKinds + ")");
  }
  // Read only once the kind is known, so an unrecognised file is refused from its first bytes.
  const std::span<const uint8_t> bytes = file.Whole(MaxPictureFileBytes, "a picture file");
  PngImage picture;
  switch (kind) {
    case Kind::Jpeg: picture.rgba = DecodeJpeg(bytes, name); break;
    case Kind::Webp: picture.rgba = DecodeWebp(bytes, name); break;
    case Kind::Gif: picture.rgba = DecodeGifOrBmp(bytes, name, "GIF"); break;
    case Kind::Bmp: picture.rgba = DecodeGifOrBmp(bytes, name, "BMP"); break;
  }
  return picture;
}

}  // namespace kaaxtool
