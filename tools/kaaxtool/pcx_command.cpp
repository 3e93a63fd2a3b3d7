// `kaaxtool pcx IN OUT.pcx`: a PNG, JPEG, GIF, BMP or WebP picture into the 8-bit PCX the intro
// draws, through the picture converter the web page uses; the show's own colours kept by default.
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "command_files.h"
#include "converters.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "picture_file.h"
#include "picture_fit.h"

namespace kaaxtool {

namespace {

// Turns a picture file into the PCX through the shared converter. AddPcxCommand binds the command
// line to these fields, and its callback starts ConvertToPcx after parsing. That function turns
// the option texts into PictureOptions, decodes the picture, converts it and writes the bytes. Bad
// input leaves it as an InputError, which the wrapper around the callback is there to report.
struct PcxArguments {
  std::string input, output;
  bool dither = false;
  bool keep_palette = false;
  // Kept as a name until ConvertToPcx looks it up.
  std::string fit = "none";
  std::string background = "#000000";
};

void ConvertToPcx(const PcxArguments& args) {
  InputFile file(args.input);
  file.RefuseAsOutput(args.output);
  // Dereferenced without a test: the IsMember list on --fit lets only none, cover and contain
  // through. A name added to that list must be known to FitFromName as well.
  PictureOptions options;
  // The choices are checked before a large picture is decoded.
  options.fit.fit = *FitFromName(args.fit);
  // Parsed whatever --fit says, so a malformed colour is refused even when no background will be
  // drawn.
  const auto background = ColourFromHex(args.background);
  if (!background)
    throw InputError("--background " + args.background +
                     ": not a colour; give one as #rrggbb, #000000 for black");
  options.fit.background = *background;
  const PngImage png = DecodePicture(file);
  options.dither = args.dither;
  options.keep_palette = args.keep_palette;
  // Points into png and copies nothing, so png has to outlive the ConvertPicture call. Set only
  // for a picture that came with colour indices, which --keep-palette needs to keep a palette
  // PNG's own.
  if (png.indexed) options.stored_indices = &*png.indexed;
  const Converted converted = ConvertPicture(png.rgba, args.input, options);
  // Leaves before the notes and the write, so a failed conversion reports its error alone.
  if (!converted.ok()) throw InputError(converted.error);
  // Notes go to stderr, away from the PCX bytes that standard output may be carrying.
  for (const std::string& note : converted.notes) {
    std::fprintf(stderr, "kaaxtool pcx: note: %s\n", note.c_str());
  }
  WriteOutput(args.output, converted.bytes);
  // Printed after the write, so an exception from WriteOutput leaves no summary claiming success.
  // The stream is picked by output name because OUT may itself be standard output.
  std::fprintf(ReportStream(args.output), "%s: %s\n", OutputName(args.output).c_str(),
               converted.summary.c_str());
}

}  // namespace

void AddPcxCommand(CLI::App& app) {
  // Shared with the callback, since the options write into this struct after the function has
  // returned.
  auto args = std::make_shared<PcxArguments>();
  CLI::App* command =
      app.add_subcommand("pcx", "Convert a picture into the 8-bit PCX picture the intro draws.");
  command->footer(
      "Any PNG will do (grey, RGB, RGBA or palette; transparent parts go over black), and so will "
      "a JPEG (turned upright as its EXIF orientation says), a GIF or an animated WebP (its first "
      "frame), a BMP or a "
      "WebP. The PCX is "
      "8-bit, one-plane and run-length coded, with its 256-colour palette at the end, as the intro "
      "reads kaax.dat; the picture lands at (1, 14), and 318 x 185 pixels fill the show's frame: "
      "--fit cover or "
      "contain scales a picture of another size to it, none takes it as it is. "
      "Colours are reduced to the VGA's 6-bit levels and kept exactly when they fit the free "
      "palette "
      "entries, else quantised. The show's own colours (frame 250, "
      "signature 220, text 180, band 20 and the bob colours) keep their entries unless "
      "--keep-palette is given. An odd width gains one column, a copy of the last. OUT is written "
      "only when the whole file is ready; - is standard output, as IN is standard input.");
  command->add_option("IN", args->input, "the picture to convert (-: standard input)")->required();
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
  // The check runs during parsing, so another name is a usage error and never reaches
  // ConvertToPcx.
  command
      ->add_option("--fit", args->fit,
                   "how a picture of another size than 318 x 185 fills the show's frame: cover "
                   "(scaled to fill it, the rest cut off equally on both sides), contain (scaled "
                   "to fit inside it, the rest in the --background colour) or none (as it is: "
                   "the frame shows its top-left 318 x 185 pixels)")
      ->check(CLI::IsMember({"none", "cover", "contain"}))
      ->capture_default_str();
  // Has no check of its own here; ColourFromHex judges the text later, and a bad one becomes an
  // InputError.
  command
      ->add_option("--background", args->background,
                   "the colour around a picture fitted by contain, as #rrggbb")
      ->capture_default_str();
  command->callback([args] { RunReportingInputErrors("pcx", [&] { ConvertToPcx(*args); }); });
}

}  // namespace kaaxtool
