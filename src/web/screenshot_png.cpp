// PNG's chunks, CRC-32 and zlib's stored blocks with their Adler-32: all an indexed or a
// truecolour PNG needs when its image data is not compressed.
#include "web/screenshot_png.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "images/colour.h"
#include "platform/pc/frame_colours.h"

namespace web {

namespace {

constexpr uint8_t Signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t BitDepth = 8;
constexpr uint8_t PaletteColourType = 3;
constexpr uint8_t TruecolourType = 2;           // red, green and blue bytes, no table
constexpr uint8_t NoFilter = 0;                 // each row's filter byte
// A stored block carries its length in 16 bits, so longer data has to be split.
constexpr size_t StoredBlockLimit = 0xFFFF;     // bytes of one stored block
// The second byte also makes the pair a multiple of 31, as zlib demands: 0x7801 is 30721, or 31 *
// 991. Changing either byte means recomputing this.
constexpr uint8_t ZlibHeader[] = {0x78, 0x01};  // deflate, 32 KB window, no dictionary

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < table.size(); ++n) {
    uint32_t c = n;
    // The polynomial is in its bit-reversed form, so bits leave at the low end and the shift goes
    // right; Crc32 shifts the same way.
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
  constexpr uint32_t Modulus = 65521;
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    // Reducing at every byte keeps both sums below 65521, so neither overflows and each fits its
    // 16-bit half of the result.
    a = (a + byte) % Modulus;
    b = (b + a) % Modulus;
  }
  return b << 16 | a;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so its start is noted after the
  // length is written.
  const size_t typed_from = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + typed_from, out.size() - typed_from));
}

// The zlib stream of `raw` in stored blocks, the last one marked final.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out(std::begin(ZlibHeader), std::end(ZlibHeader));
  size_t at = 0;
  // The body runs at least once, so empty input still gets its final block. A 320x200 frame gives
  // 321 * 200 = 64200 bytes, one block; 640x400 gives 256400, three full blocks and a final one of
  // 59795.
  do {
    const size_t length = std::min(StoredBlockLimit, raw.size() - at);
    const bool final = at + length == raw.size();
    out.push_back(final ? 1 : 0);  // BFINAL, BTYPE 00: stored
    const auto len = static_cast<uint16_t>(length);
    const auto nlen = static_cast<uint16_t>(~len);
    // Both go low byte first, unlike PNG's own numbers: 64200 is FAC8h, written C8 FA, then its
    // complement 37 05.
    out.insert(out.end(), {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8),
                           static_cast<uint8_t>(nlen), static_cast<uint8_t>(nlen >> 8)});
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at),
               raw.begin() + static_cast<ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // The checksum is taken over the raw bytes, without the block headers, and is stored high byte
  // first.
  PutBigEndian(out, Adler32(raw));
  return out;
}

}  // namespace

std::vector<uint8_t> ScreenshotPng(const pc::Frame& frame) {
  const size_t width = frame.width, height = frame.height;
  if (width == 0 || height == 0 || frame.pixels.size() < width * height) return {};

  // One palette, or several that fit one table of 256, keep the frame's indices; more colours
  // than that are written as they show.
  pc::Frame reindexed;
  const pc::Frame* indexed = pc::ExactlyIndexed(frame, reindexed);
  std::vector<uint8_t> rgb;
  if (indexed == nullptr) pc::FrameRgb(frame, rgb);
  const size_t bytes_per_pixel = indexed != nullptr ? 1 : 3;
  const uint8_t* pixels = indexed != nullptr ? indexed->pixels.data() : rgb.data();

  std::vector<uint8_t> header;
  PutBigEndian(header, frame.width);
  PutBigEndian(header, frame.height);
  const uint8_t colour_type = indexed != nullptr ? PaletteColourType : TruecolourType;
  header.insert(header.end(), {BitDepth, colour_type, 0, 0, 0});  // deflate, adaptive, no interlace

  std::vector<uint8_t> rows;
  const size_t row_bytes = width * bytes_per_pixel;
  rows.reserve((row_bytes + 1) * height);
  for (size_t y = 0; y < height; ++y) {
    rows.push_back(NoFilter);
    const uint8_t* row = pixels + y * row_bytes;
    rows.insert(rows.end(), row, row + row_bytes);
  }

  std::vector<uint8_t> png(std::begin(Signature), std::end(Signature));
  PutChunk(png, "IHDR", header);
  if (indexed != nullptr) {
    std::vector<uint8_t> palette;
    for (const pc::DacColour& colour : indexed->palette) {
      palette.insert(palette.end(),
                     {images::WidenDacLevel(colour.red), images::WidenDacLevel(colour.green),
                      images::WidenDacLevel(colour.blue)});
    }
    PutChunk(png, "PLTE", palette);
  }
  PutChunk(png, "IDAT", StoredZlib(rows));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace web
