// `kaaxtool info FILE`: what a data file holds. A PCX picture: its header fields, its size, its
// palette block and what the intro's loader makes of it. A scroller file: the lines it gives.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "command_files.h"
#include "counted.h"
#include "ovr_codec.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "picture_colours.h"

namespace kaaxtool {

namespace {

// Prints a report on one data file, choosing its kind by the file's name. A name ending in .ovr,
// in upper or lower case, goes through the scroller decoder; any other, standard input's -
// included, is taken as a PCX picture. For a picture the raw header fields come first, then the
// outcome of running the intro's loading steps over the same bytes, put into words by
// WhatTheIntroDoes. Input errors are thrown from the printing functions and handled around the
// callback in AddInfoCommand.
std::string LowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// The lines as the intro's table takes them, after its credit line. The show cycles through
// the entries below the last one filled, so the file's last line is never shown.
void PrintScrollerInfo(const std::string& name, std::span<const uint8_t> bytes) {
  const ovr::Decoded decoded = ovr::DecodeFile(bytes);
  const size_t lines = decoded.lines.size();
  fmt::print("{}: scroller file, {}, {}\n", name, Counted(bytes.size(), "byte"),
             Counted(lines, "line"));
  for (size_t i = 0; i < lines; ++i) fmt::print("  {:3}  {}\n", i + 1, decoded.lines[i]);
  // DecodeFile gives one empty line even for an empty file, so that case lands here too. With
  // three lines the other branch says 1 to 2.
  if (lines < 2) {
    fmt::print("  the intro       shows only its credit line\n");
  } else {
    fmt::print(
        "  the intro       shows its credit line, then lines 1 to {} in turn; the last line is "
        "never shown\n",
        lines - 1);
  }
  for (const ovr::Problem& problem : decoded.problems)
    fmt::print("  problem         {}\n", ovr::Describe(problem));
}

std::string EncodingName(uint8_t encoding) {
  return encoding == PcxRunLengthCoded ? " (run-length coded)" : "";
}

// What the loader would draw: nothing, or the picture, with its palette or without; a line each.
std::vector<std::string> WhatTheIntroDoes(const IntroPicture& intro) {
  std::vector<std::string> lines;
  // The reason is empty only when the loader got through the file and decoded at least one pixel.
  if (const std::string why = WhyNotDrawn(intro); !why.empty()) {
    lines.push_back(why);
  } else {
    std::string fit;
    if (intro.width == FramedWidth && intro.height == FramedHeight) {
      fit = "filling the inside of the show's frame exactly";
    } else if (intro.width <= FramedWidth && intro.height <= FramedHeight) {
      fit = fmt::format("leaving part of the frame's {} x {} inside uncovered", FramedWidth,
                        FramedHeight);
    } else {
      // One side is larger than the frame here, but the other may be smaller, hence "at most".
      fit = fmt::format("of which the frame shows {} x {} at most", FramedWidth, FramedHeight);
    }
    lines.push_back(fmt::format("draws {} at ({}, {}), {}", PixelSize(intro.width, intro.height),
                                PictureLeft, PictureTop, fit));
    const uint64_t blocks = PcxHeaderSize + PcxPaletteBlockSize;
    // The sizes are unsigned, so the subtraction is capped: a file of 800 bytes, less than the 128
    // of the header and 769 of the palette block together, gives 0 instead of wrapping round.
    const uint64_t data_bytes = intro.file_bytes - std::min(intro.file_bytes, blocks);
    // This is tested first because a picture that runs out of data has usually been read through
    // the palette block as well, and the shortage is what matters then.
    if (intro.pixels_decoded < intro.pixel_count()) {
      lines.push_back(fmt::format("but the pixel data ends after {} of {}", intro.pixels_decoded,
                                  Counted(intro.pixel_count(), "pixel")));
    } else if (intro.data_bytes_used > data_bytes) {
      lines.push_back(fmt::format("taking {} of the palette block as pixels",
                                  Counted(intro.data_bytes_used - data_bytes, "byte")));
    } else {
      // The branch above has taken every case where more was used than there is, so this
      // difference cannot wrap. With 1000 data bytes, 990 used leaves 10 over, while 1005 used
      // means 5 came from the palette block.
      lines.push_back(fmt::format("from {} of pixel data, {} left over before the palette block",
                                  Counted(intro.data_bytes_used, "byte"),
                                  data_bytes - intro.data_bytes_used));
    }
  }
  // The outcome is also Drawn when no row or pixel was decoded, so the palette line can follow a
  // "draws nothing" line: the loader handles the palette block apart from the pixels.
  if (intro.outcome == IntroOutcome::Drawn) {
    lines.push_back(intro.palette_loaded ? "and loads the palette"
                                         : "and keeps the colours it had: no palette marker");
  }
  return lines;
}

// "(1 byte of padding after each row's 3 pixels)" when the rows carry some.
std::string Padding(const IntroPicture& intro) {
  if (intro.padding == 0) return "";
  return fmt::format(" ({} of padding after each row's {})", Counted(intro.padding, "byte"),
                     Counted(intro.width, "pixel"));
}

// The header alone tells a file that is no picture; only a picture is read on.
void PrintPcxInfo(InputFile& file) {
  const std::string& name = file.name();
  const PcxHeader header = ReadPcxHeader(file.Start(PcxHeaderSize), name);
  if (header.manufacturer != PcxManufacturerMark) {
    throw InputError(fmt::format(
        "{}: neither a PCX picture (its first byte is {}, a PCX file starts with {}) nor a "
        "scroller file (named .ovr)",
        name, header.manufacturer, PcxManufacturerMark));
  }
  const std::span<const uint8_t> bytes = file.Whole(MaxPictureFileBytes, "a picture file");
  // A limit of 0 keeps no pixels: the decoder still counts the pixels and bytes it goes through,
  // which is all the report needs.
  const IntroPicture intro = ReadAsIntro(bytes, 0);
  fmt::print("{}: PCX picture, {}\n", name, Counted(bytes.size(), "byte"));
  fmt::print("  manufacturer    {}\n", header.manufacturer);
  fmt::print("  version         {}\n", header.version);
  fmt::print("  encoding        {}{}\n", header.encoding, EncodingName(header.encoding));
  fmt::print("  bits per pixel  {}\n", header.bits_per_pixel);
  fmt::print("  window          ({}, {}) - ({}, {}): {}\n", header.x_min, header.y_min,
             header.x_max, header.y_max, PixelSize(header.width(), header.height()));
  fmt::print("  resolution      {} x {}\n", header.horizontal_dpi, header.vertical_dpi);
  fmt::print("  planes          {}\n", header.planes);
  fmt::print("  bytes per line  {}{}\n", header.bytes_per_line, Padding(intro));
  fmt::print("  palette type    {}\n", header.palette_type);
  // The size test keeps the unsigned subtraction from wrapping. The block is found from the file's
  // end, not from where the pixels stop: in a file of 1000 bytes the marker is at byte 231.
  if (bytes.size() >= PcxPaletteBlockSize) {
    const size_t marker_at = bytes.size() - PcxPaletteBlockSize;
    const uint8_t marker = bytes[marker_at];
    fmt::print("  palette marker  {} at byte {}: {}\n", marker, marker_at,
               marker == PcxPaletteMarker ? "256 colours follow" : "no 256-colour palette");
  } else {
    fmt::print("  palette marker  none: the file is too short for a palette block\n");
  }
  const std::vector<std::string> lines = WhatTheIntroDoes(intro);
  // Only the first line carries the label; the 15-wide field keeps the later ones in the same
  // column as the values above.
  for (size_t i = 0; i < lines.size(); ++i)
    fmt::print("  {:15} {}\n", i == 0 ? "the intro" : "", lines[i]);
}

void PrintInfo(const std::string& name) {
  InputFile file(name);
  if (LowerExtension(name) == ".ovr") {
    PrintScrollerInfo(file.name(), file.Whole(MaxTextFileBytes, "a scroller file"));
  } else {
    // The file is handed over unread, so that the header can be tested before the rest is taken
    // in.
    PrintPcxInfo(file);
  }
}

}  // namespace

// The file name is shared with the callback, which runs after this function has returned.
void AddInfoCommand(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "info", "Describe a picture file (kaax.dat) or a scroller file (kaax.ovr).");
  command->footer(
      "A PCX picture: its header fields, size and palette marker, and what the intro's loader "
      "makes of "
      "it. A scroller file (named .ovr): its lines as the intro decodes them, which of them the "
      "show "
      "brings, and anything in it the encoder never writes.");
  command->add_option("FILE", *file, "the file to describe (-: standard input, read as a picture)")
      ->required();
  command->callback([file] { RunReportingInputErrors("info", [&] { PrintInfo(*file); }); });
}

}  // namespace kaaxtool
