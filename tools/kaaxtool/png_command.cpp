// `kaaxtool png IN.pcx OUT.png`: the picture exactly as the intro's loader decodes it, with the
// colours the DAC then shows, as an 8-bit indexed PNG.
#include <cstdio>
#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "command_files.h"
#include "counted.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "platform/pc/machine.h"
#include "png.h"

namespace kaaxtool {

namespace {

constexpr uint8_t Mode13 = 0x13;

// The colours a picture without a palette block is drawn in: what the mode set left in the DAC.
Palette Mode13Palette() {
  pc::Machine machine;
  machine.video_bios.SetMode(Mode13);
  Palette palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    const pc::DacColour& c = machine.vga.dac.colours[i];
    palette[i] = {WidenDacLevel(c.red), WidenDacLevel(c.green), WidenDacLevel(c.blue)};
  }
  return palette;
}

void ConvertToPng(const std::string& input, const std::string& output) {
  InputFile file(input);
  file.RefuseAsOutput(output);
  // A header the loader turns away is the whole story; only a picture is read on.
  const std::span<const uint8_t> start = file.Start(PcxHeaderSize);
  if (HeaderOutcome(start)) {
    throw InputError(
        fmt::format("{}: the intro {}", file.name(), WhyNotDrawn(ReadAsIntro(start, 0))));
  }
  LoadedPicture loaded =
      DecodeAsLoader(file.Whole(MaxPictureFileBytes, "a picture file"), file.name());
  const size_t total = loaded.picture.pixels.size();
  if (!loaded.palette_loaded) {
    fmt::print(
        stderr,
        "kaaxtool png: note: {} has no palette block (no 12 at {} bytes before its end); the intro "
        "leaves the colours of mode 13h, and so does this PNG\n",
        input, PcxPaletteBlockSize);
    loaded.picture.palette = Mode13Palette();
  }
  if (loaded.pixels_decoded < total) {
    fmt::print(stderr,
               "kaaxtool png: note: the pixel data of {} ends after {} of {}; the intro draws no "
               "more, and the rest is colour 0 here\n",
               input, loaded.pixels_decoded, Counted(total, "pixel"));
  }
  WriteIndexedPng(output, loaded.picture);
  fmt::print(ReportStream(output), "{}: {} as the intro draws them\n", OutputName(output),
             PixelSize(loaded.picture.width, loaded.picture.height));
}

}  // namespace

void AddPngCommand(CLI::App& app) {
  auto input = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  CLI::App* command =
      app.add_subcommand("png", "Write a PCX picture as the intro draws it, as a PNG.");
  command->footer(
      "The picture is decoded as the intro's loader decodes it (one stream of run-length codes "
      "from byte 128, each row's padding skipped, the palette from the last 769 bytes, each level "
      "as "
      "the VGA's DAC shows it) and written as an 8-bit indexed PNG with the same indices and its "
      "256 "
      "colours. A picture without a palette block gets the colours mode 13h leaves, as in the "
      "intro; "
      "a file of which the intro draws nothing, or on which it stops, is refused with the reason "
      "kaaxtool info gives.");
  command
      ->add_option("IN.pcx", *input,
                   "the PCX picture to read (kaax.dat, for instance; -: standard input)")
      ->required();
  command->add_option("OUT.png", *output, "the PNG file to write (-: standard output)")->required();
  command->callback(
      [input, output] { RunReportingInputErrors("png", [&] { ConvertToPng(*input, *output); }); });
}

}  // namespace kaaxtool
