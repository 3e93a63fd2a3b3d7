// The picture files `kaaxtool pcx` reads: PNG, JPEG, GIF (its first frame), BMP and WebP, told
// apart by their first bytes, each decoded by a library made for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "command_files.h"
#include "converters.h"
#include "png.h"

namespace kaaxtool {

// The picture as the converters take it (a palette PNG with its own indices beside; an
// animation's first frame), upright:
// a JPEG's EXIF orientation applied, as a browser shows it. InputError naming the file when it
// is none of the five kinds, cannot be decoded or has more pixels than kaaxtool handles.
PngImage DecodePicture(InputFile& file);

// The kinds a name is given in messages.
constexpr char PictureKinds[] = "PNG, JPEG, GIF, BMP or WebP";

// The decoders behind it, each given the whole file (jpeg_file.cpp, other_pictures.cpp).
RgbaImage DecodeJpeg(std::span<const uint8_t> bytes, const std::string& name);
RgbaImage DecodeWebp(std::span<const uint8_t> bytes, const std::string& name);
RgbaImage DecodeGifOrBmp(std::span<const uint8_t> bytes, const std::string& name, const char* kind);

// ---- EXIF orientation (exif_orientation.cpp) ----------------------------------------------

// The orientation tag (1 to 8) of a JPEG's APP1 segment's data ("Exif\0\0" and a TIFF header
// with its first directory); 1, upright, when it has none or it cannot be read.
int ExifOrientation(std::span<const uint8_t> app1);

// The picture turned and mirrored upright from the way its orientation says it is stored.
RgbaImage Upright(const RgbaImage& stored, int orientation);

}  // namespace kaaxtool
