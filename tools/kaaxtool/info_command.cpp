// `kaaxtool info FILE`: what a data file holds. A PCX picture: its header fields, its size, its
// palette block and what the intro's loader makes of it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "pcx.h"
#include "pcx_commands.h"
#include "picture_colours.h"

namespace kaaxtool {

namespace {

std::string EncodingName(uint8_t encoding) { return encoding == PcxRunLengthCoded ? " (run-length coded)" : ""; }

// What the loader would draw: nothing, or the picture, with its palette or without.
std::string WhatTheIntroDoes(const PcxHeader& header, std::span<const uint8_t> bytes, const std::string& name) {
  if (header.bits_per_pixel != 8) {
    return fmt::format("draws nothing: {} bits per pixel, and the intro draws only 8-bit pictures",
                       header.bits_per_pixel);
  }
  if (bytes.size() < PcxHeaderSize + PcxPaletteBlockSize) {
    return fmt::format("stops with run-time error 100: the file is too short for its {}-byte palette block",
                       PcxPaletteBlockSize);
  }
  const LoadedPicture loaded = DecodeAsLoader(bytes, name);
  const size_t total = loaded.picture.pixels.size();
  std::string pixels;
  if (loaded.pixels_decoded < total) {
    pixels = fmt::format("the pixel data ends after {} of {} pixels", loaded.pixels_decoded, total);
  } else {
    const size_t data_bytes = bytes.size() - PcxHeaderSize - PcxPaletteBlockSize;
    if (loaded.data_bytes_used > data_bytes) {
      pixels = fmt::format("the picture takes {} bytes of its palette block as pixels",
                           loaded.data_bytes_used - data_bytes);
    } else {
      pixels = fmt::format("{} bytes of pixel data complete the picture, {} left over before the palette block",
                           loaded.data_bytes_used, data_bytes - loaded.data_bytes_used);
    }
  }
  std::string fit;
  if (header.width() == FramedWidth && header.height() == FramedHeight) {
    fit = "; it fills the inside of the show's frame exactly";
  } else if (header.width() < FramedWidth || header.height() < FramedHeight) {
    fit = fmt::format("; it leaves part of the show's {} x {} frame inside uncovered", FramedWidth, FramedHeight);
  } else {
    fit = fmt::format("; the show's frame shows {} x {} of it", FramedWidth, FramedHeight);
  }
  return fmt::format("draws {} x {} pixels at ({}, {}){}; {}; {}", header.width(), header.height(), PictureLeft,
                     PictureTop, fit, pixels,
                     loaded.palette_loaded ? "loads the palette" : "keeps the colours it had (no palette marker)");
}

void PrintPcxInfo(const std::string& name, std::span<const uint8_t> bytes) {
  const PcxHeader header = ReadPcxHeader(bytes, name);
  if (header.manufacturer != PcxManufacturerMark) {
    throw InputError(fmt::format("{}: neither a PCX picture (its first byte is {}, a PCX file starts with {}) nor a "
                                 "scroller file (named .ovr)",
                                 name, header.manufacturer, PcxManufacturerMark));
  }
  fmt::print("{}: PCX picture, {} bytes\n", name, bytes.size());
  fmt::print("  manufacturer    {}\n", header.manufacturer);
  fmt::print("  version         {}\n", header.version);
  fmt::print("  encoding        {}{}\n", header.encoding, EncodingName(header.encoding));
  fmt::print("  bits per pixel  {}\n", header.bits_per_pixel);
  fmt::print("  window          ({}, {}) - ({}, {}): {} x {} pixels\n", header.x_min, header.y_min, header.x_max,
             header.y_max, header.width(), header.height());
  fmt::print("  resolution      {} x {}\n", header.horizontal_dpi, header.vertical_dpi);
  fmt::print("  planes          {}\n", header.planes);
  fmt::print("  bytes per line  {}\n", header.bytes_per_line);
  fmt::print("  palette type    {}\n", header.palette_type);
  if (bytes.size() >= PcxHeaderSize + PcxPaletteBlockSize) {
    const size_t marker_at = bytes.size() - PcxPaletteBlockSize;
    const uint8_t marker = bytes[marker_at];
    fmt::print("  palette marker  {} at byte {}: {}\n", marker, marker_at,
               marker == PcxPaletteMarker ? "256 colours follow" : "no 256-colour palette");
  } else {
    fmt::print("  palette marker  none: the file is too short for a palette block\n");
  }
  fmt::print("  the intro       {}\n", WhatTheIntroDoes(header, bytes, name));
}

void PrintInfo(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadInputFile(name);
  PrintPcxInfo(name, bytes);
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  auto file = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "info",
      "Describe a data file. A PCX picture (kaax.dat): its header fields, size and palette marker, and "
      "what the intro's loader makes of it. A scroller file (.ovr, kaax.ovr): its lines as the intro "
      "decodes them.");
  command->add_option("FILE", *file, "the file to describe")->required();
  command->callback([file] { RunReportingInputErrors("info", [&] { PrintInfo(*file); }); });
}

}  // namespace kaaxtool
