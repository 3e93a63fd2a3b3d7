// What the intro's picture loader makes of a file, worked out step by step as the loader works
// (picture.cpp), 16-bit sizes and rows, padding, runs across row ends and the palette block.
#include <algorithm>

#include <fmt/format.h>

#include "counted.h"
#include "pcx.h"
#include "picture_colours.h"

namespace kaaxtool {

namespace {

constexpr uint32_t SixteenBits = 0x10000;  // where the loader's row count wraps
constexpr uint8_t EightBitsPerPixel = 8;

// The loader's decoder over decoded bytes, padding included: where the next one goes, and the
// pixels among them.
class StreamDecoder {
 public:
  StreamDecoder(IntroPicture& intro, bool keep)
      : intro_(intro), row_bytes_(intro.width + intro.padding) {
    total_ = uint64_t{row_bytes_} * intro.height;
    if (keep) {
      intro_.picture.emplace();
      intro_.picture->width = intro.width;
      intro_.picture->height = intro.height;
      intro_.picture->pixels.assign(intro.pixel_count(), 0);
    }
  }
  bool complete() const { return next_ == total_; }

  // `count` decoded bytes of `colour`, stopping where the picture does.
  void Put(uint64_t count, uint8_t colour) {
    const uint64_t end = std::min(next_ + count, total_);
    if (intro_.picture) {
      for (uint64_t at = next_; at < end;) {
        const uint64_t row = at / row_bytes_, column = at % row_bytes_;
        if (column >= intro_.width) {
          at += row_bytes_ - column;  // the rest of the row is padding
          continue;
        }
        const uint64_t stop = std::min(end, at - column + intro_.width);
        uint8_t* pixels = intro_.picture->pixels.data() + row * intro_.width;
        std::fill(pixels + column, pixels + column + (stop - at), colour);
        at = stop;
      }
    }
    intro_.pixels_decoded += PixelsBefore(end) - PixelsBefore(next_);
    next_ = end;
  }

  // A byte that draws nothing (a count byte) at the start of a row. The loader tests for a row's
  // end after every byte, as its column reaching the row's length in 16 bits; a row of 65536
  // pixels has the length 0, and the start of a row then passes for its end: one row is skipped.
  void NothingDrawn() {
    if (row_bytes_ == SixteenBits && next_ % row_bytes_ == 0)
      next_ = std::min(next_ + row_bytes_, total_);
  }

 private:
  uint64_t PixelsBefore(uint64_t at) const {
    return at / row_bytes_ * intro_.width + std::min<uint64_t>(at % row_bytes_, intro_.width);
  }

  IntroPicture& intro_;
  uint32_t row_bytes_;
  uint64_t total_ = 0;
  uint64_t next_ = 0;
};

void Decode(std::span<const uint8_t> bytes, IntroPicture& intro, bool keep) {
  StreamDecoder decoder(intro, keep);
  uint8_t pending = 0;  // a count byte's run, its colour byte still to come
  size_t at = PcxHeaderSize;
  for (; at < bytes.size() && !decoder.complete(); ++at) {
    const uint8_t b = bytes[at];
    if (pending != 0) {
      decoder.Put(pending, b);
      pending = 0;
    } else if ((b & PcxCountBits) == PcxCountBits) {
      pending = b & PcxMaxRun;  // C0h leaves none pending: the next byte is a code
      decoder.NothingDrawn();
    } else {
      decoder.Put(1, b);
    }
  }
  intro.data_bytes_used = at - PcxHeaderSize;
}

}  // namespace

std::optional<IntroOutcome> HeaderOutcome(std::span<const uint8_t> start) {
  if (start.size() < PcxHeaderSize || start[0] != PcxManufacturerMark)
    return IntroOutcome::NoPicture;
  if (start[3] != EightBitsPerPixel) return IntroOutcome::NotEightBit;
  return std::nullopt;
}

IntroPicture ReadAsIntro(std::span<const uint8_t> bytes, uint64_t keep_pixels) {
  IntroPicture intro;
  intro.file_bytes = bytes.size();
  if (bytes.size() >= PcxHeaderSize) intro.header = ReadPcxHeader(bytes, "");
  if (const std::optional<IntroOutcome> refused = HeaderOutcome(bytes)) {
    intro.outcome = *refused;
    return intro;
  }
  const PcxHeader& header = intro.header;
  intro.width = header.width();
  intro.height = header.height();
  if (header.bytes_per_line > intro.width) intro.padding = header.bytes_per_line - intro.width;
  // The loader stops at row PictureTop + height in 16 bits; an end that wraps round to the
  // first row or above it stops it before the first.
  intro.decodes_rows = uint32_t{PictureTop} + intro.height < SixteenBits;
  if (intro.decodes_rows) Decode(bytes, intro, intro.pixel_count() <= keep_pixels);

  // A file shorter than the block reads it from its start and gets too few bytes.
  if (bytes.size() < PcxPaletteBlockSize) {
    intro.outcome = IntroOutcome::RunTimeError100;
    return intro;
  }
  intro.outcome = IntroOutcome::Drawn;
  const auto block = bytes.subspan(bytes.size() - PcxPaletteBlockSize);
  intro.palette_loaded = block[0] == PcxPaletteMarker;
  if (intro.palette_loaded) {
    for (size_t i = 0; i < intro.palette.size(); ++i) {
      // What the DAC shows: the loader drops the two low bits of each level.
      intro.palette[i] = {WidenDacLevel(static_cast<uint8_t>(block[1 + 3 * i] >> 2)),
                          WidenDacLevel(static_cast<uint8_t>(block[2 + 3 * i] >> 2)),
                          WidenDacLevel(static_cast<uint8_t>(block[3 + 3 * i] >> 2))};
    }
  }
  if (intro.picture) intro.picture->palette = intro.palette;
  return intro;
}

std::string WhyNotDrawn(const IntroPicture& intro) {
  const PcxHeader& header = intro.header;
  switch (intro.outcome) {
    case IntroOutcome::NoPicture:
      if (intro.file_bytes < PcxHeaderSize) {
        return fmt::format(
            "draws nothing: {} is too short for a PCX file (its header alone is {} bytes)",
            Counted(intro.file_bytes, "byte"), PcxHeaderSize);
      }
      return fmt::format(
          "draws nothing: not a PCX file: its first byte is {}, a PCX file starts with {}",
          header.manufacturer, PcxManufacturerMark);
    case IntroOutcome::NotEightBit:
      return fmt::format("draws nothing: {} bits per pixel ({}), and it draws only 8-bit pictures",
                         header.bits_per_pixel, Counted(header.planes, "plane"));
    case IntroOutcome::RunTimeError100:
      return fmt::format(
          "stops with run-time error 100: {} leaves no room for the {}-byte palette block at the "
          "end",
          Counted(intro.file_bytes, "byte"), PcxPaletteBlockSize);
    case IntroOutcome::Drawn: break;
  }
  if (!intro.decodes_rows) {
    const uint32_t end = PictureTop + intro.height;
    return fmt::format(
        "draws nothing: its {} rows from row {} end at row {}, which the loader's 16-bit row count "
        "wraps round to row {}, not below row {}, so no row is decoded",
        intro.height, PictureTop, end, end % SixteenBits, PictureTop);
  }
  if (intro.pixels_decoded == 0) return "draws nothing: the file holds no pixel data";
  return "";
}

LoadedPicture DecodeAsLoader(std::span<const uint8_t> bytes, const std::string& name,
                             size_t max_pixels) {
  IntroPicture intro = ReadAsIntro(bytes, max_pixels);
  if (const std::string why = WhyNotDrawn(intro); !why.empty()) {
    throw InputError(fmt::format("{}: the intro {}", name, why));
  }
  if (!intro.picture) {
    throw InputError(fmt::format("{}: a picture of {} is larger than kaaxtool handles", name,
                                 PixelSize(intro.width, intro.height)));
  }
  LoadedPicture loaded;
  loaded.picture = std::move(*intro.picture);
  loaded.palette_loaded = intro.palette_loaded;
  loaded.pixels_decoded = intro.pixels_decoded;
  loaded.data_bytes_used = intro.data_bytes_used;
  return loaded;
}

}  // namespace kaaxtool
