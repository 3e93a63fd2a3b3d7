// `kaaxtool pcx IN.png OUT.pcx`: any PNG into the 8-bit PCX the intro draws, its colours kept
// exactly when they fit, else through our quantiser; the show's own colours kept by default.
#include <cstdio>
#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "command_files.h"
#include "counted.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "picture_colours.h"
#include "png.h"
#include "quantise.h"

namespace kaaxtool {

namespace {

struct PcxArguments {
  std::string input, output;
  bool dither = false;
  bool keep_palette = false;
};

constexpr uint32_t MaxPcxSide = 0xFFFF;

// PCX rows are an even number of bytes; ours carry no padding, so that they read the same in
// every loader, and an odd-width picture gains one column: a copy of its last.
IndexedPicture WithEvenWidth(const IndexedPicture& picture) {
  if (picture.width % 2 == 0) return picture;
  IndexedPicture wider = picture;
  wider.width = picture.width + 1;
  wider.pixels.clear();
  for (uint32_t y = 0; y < picture.height; ++y) {
    const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
    wider.pixels.insert(wider.pixels.end(), row, row + picture.width);
    wider.pixels.push_back(row[picture.width - 1]);
  }
  return wider;
}

void ConvertToPcx(const PcxArguments& args) {
  InputFile file(args.input);
  file.RefuseAsOutput(args.output);
  const PngInput input = ReadPng(file);
  const RgbPicture& rgb = input.rgb;
  if (rgb.width > MaxPcxSide - 1 || rgb.height > MaxPcxSide) {
    throw InputError(fmt::format("{}: {} x {} pixels is larger than a PCX picture can be ({} x {})",
                                 args.input, rgb.width, rgb.height, MaxPcxSide - 1, MaxPcxSide));
  }

  IndexedPicture picture;
  std::string colours;
  if (args.keep_palette && input.indexed) {
    picture = *input.indexed;
    colours = "the PNG's own indices and palette";
  } else {
    QuantiseOptions options;
    if (!args.keep_palette) options.fixed = ShowFixedEntries();
    options.dither = args.dither;
    const Quantised quantised = Quantise(rgb, options);
    picture = quantised.picture;
    size_t free_entries = 0;
    for (const auto& entry : options.fixed) free_entries += !entry;
    colours = fmt::format(
        "{} in 6-bit levels, {} into the {}", Counted(quantised.distinct_colours, "colour"),
        quantised.exact ? "kept exactly" : (args.dither ? "quantised with dithering" : "quantised"),
        Counted(free_entries, "free palette entry", "free palette entries"));
  }

  if (picture.width % 2 != 0) {
    fmt::print(stderr,
               "kaaxtool pcx: note: {} is {} wide; kaaxtool writes rows of an even number of "
               "pixels, with no "
               "padding, so its last column is repeated once ({})\n",
               args.input, Counted(picture.width, "pixel"),
               PixelSize(picture.width + 1, picture.height));
    picture = WithEvenWidth(picture);
  }
  if (picture.width > FramedWidth || picture.height > FramedHeight) {
    fmt::print(
        stderr,
        "kaaxtool pcx: note: the show's frame shows {} x {} pixels from ({}, {}); the rest of this "
        "{} x {} picture is covered or cut off\n",
        FramedWidth, FramedHeight, PictureLeft, PictureTop, picture.width, picture.height);
  }
  WriteOutput(args.output, EncodePcx(picture));
  fmt::print(ReportStream(args.output), "{}: {}, {}\n", OutputName(args.output),
             PixelSize(picture.width, picture.height), colours);
}

}  // namespace

void AddPcxCommand(CLI::App& app) {
  auto args = std::make_shared<PcxArguments>();
  CLI::App* command =
      app.add_subcommand("pcx", "Convert a PNG into the 8-bit PCX picture the intro draws.");
  command->footer(
      "Any PNG will do (grey, RGB, RGBA or palette; transparent parts go over black). The PCX is "
      "8-bit, one-plane and run-length coded, with its 256-colour palette at the end, as the intro "
      "reads kaax.dat; the picture lands at (1, 14), and 318 x 185 pixels fill the show's frame. "
      "Colours are reduced to the VGA's 6-bit levels and kept exactly when they fit the free "
      "palette "
      "entries, else quantised. The show's own colours (frame 250, "
      "signature 220, text 180, band 20 and the bob colours) keep their entries unless "
      "--keep-palette is given. An odd width gains one column, a copy of the last. OUT is written "
      "only when the whole file is ready; - is standard output, as IN is standard input.");
  command->add_option("IN.png", args->input, "the PNG to convert (-: standard input)")->required();
  command->add_option("OUT.pcx", args->output, "the PCX file to write (-: standard output)")
      ->required();
  command->add_flag(
      "--dither", args->dither,
      "spread each pixel's colour error to its neighbours (Floyd-Steinberg) when the picture "
      "has more colours than palette entries");
  command->add_flag(
      "--keep-palette", args->keep_palette,
      "do not reserve the show's colours: a palette PNG keeps its own indices and palette "
      "as they are, any other PNG may use all 256 entries");
  command->callback([args] { RunReportingInputErrors("pcx", [&] { ConvertToPcx(*args); }); });
}

}  // namespace kaaxtool
