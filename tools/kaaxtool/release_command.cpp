// `kaaxtool release PICTURE SCROLLER OUT.zip`: a DOS release of these two data files, with
// KAAX.COM and FILE_ID.DIZ, as a ZIP that unpacks into a folder the intro runs from.
#include "release_command.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "command_files.h"
#include "input_limits.h"
#include "ovr_codec.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "release_notes.h"
#include "zip_archive.h"

namespace kaaxtool {

namespace {

// The installed data folder, relative to kaaxtool's own folder.
#ifndef KAAX_DATA_FROM_BIN
#define KAAX_DATA_FROM_BIN "../share/kaax"
#endif

// A .COM program fits one 64 KiB segment, less its 256-byte prefix.
constexpr size_t MaxComBytes = 0xFF00;

// Filled in by the option parser and read by WriteRelease once parsing is done. An empty program
// means --program was not given, and the installed copy is looked up instead.
struct ReleaseArguments {
  std::string picture, scroller, output;
  std::optional<std::string> program;
};

// Goes through the link to the running executable, so the lookup depends neither on the working
// directory nor on how the tool was invoked. With the default folder, a binary at
// /usr/bin/kaaxtool leads to /usr/bin/../share/kaax. A KAAX_DATA_FROM_BIN that is an absolute path
// replaces the binary's folder altogether, because that is how path's / operator joins. Nothing is
// thrown for a missing file: the caller gets nullopt and words the error.
std::optional<std::string> InstalledProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path program =
      self.parent_path() / KAAX_DATA_FROM_BIN / std::string(ReleaseProgramName);
  // The overload taking an error code returns false when the file is missing or cannot be
  // examined, where the other would throw.
  if (!std::filesystem::is_regular_file(program, error)) return std::nullopt;
  // Folds the ".." away textually, so messages show /usr/share/kaax rather than
  // /usr/bin/../share/kaax.
  return program.lexically_normal().string();
}

// Copies the bytes out of the file's view into a vector the caller owns.
std::vector<uint8_t> ReadWhole(InputFile& file, size_t cap, std::string_view kind) {
  const std::span<const uint8_t> bytes = file.Whole(cap, kind);
  return {bytes.begin(), bytes.end()};
}

// The picture must be one the intro draws whole: a release that shows nothing helps no one.
void CheckPicture(const std::vector<uint8_t>& bytes, const std::string& name) {
  const IntroPicture intro = ReadAsIntro(bytes, 0);
  // An empty reason means the intro draws the picture; otherwise the reason completes the sentence
  // begun here.
  if (const std::string why = WhyNotDrawn(intro); !why.empty())
    throw InputError(name + ": the intro " + why +
                     "; make kaax.dat from a picture with kaaxtool pcx");
}

// The scroller file must be one the encoder writes, or the release shows other lines.
void CheckScroller(const std::vector<uint8_t>& bytes, const std::string& name) {
  const ovr::Decoded decoded = ovr::DecodeFile(bytes);
  if (decoded.problems.empty()) return;
  std::string report;
  // Joins all the problems with newlines, none before the first, so one error reports them
  // together and the advice follows the last.
  for (const std::string& line : ovr::ReportLines("", name, decoded.problems))
    report += (report.empty() ? "" : "\n") + line;
  throw InputError(report + "; make kaax.ovr from a text with kaaxtool ovr encode");
}

void WriteRelease(const ReleaseArguments& args) {
  // A program named by the user wins; the installed one is searched for only without it.
  const std::optional<std::string> program_name = args.program ? args.program : InstalledProgram();
  if (!program_name)
    throw InputError("no installed KAAX.COM to put in the release: name it with --program");
  InputFile program(*program_name), picture(args.picture), scroller(args.scroller);
  // Has to come before WriteOutput, or a release could overwrite one of its own inputs.
  for (const InputFile* input : {&program, &picture, &scroller}) input->RefuseAsOutput(args.output);
  const std::vector<uint8_t> com = ReadWhole(program, MaxComBytes, "a .COM program");
  const std::vector<uint8_t> pcx = ReadWhole(picture, MaxPictureFileBytes, "a picture file");
  const std::vector<uint8_t> ovr = ReadWhole(scroller, MaxTextFileBytes, "a scroller file");
  // Both checks run before the ZIP is built, so a refused picture or scroller leaves the output
  // unwritten.
  CheckPicture(pcx, picture.name());
  CheckScroller(ovr, scroller.name());
  const std::vector<uint8_t> description = ReleaseDescription();
  // Entries carry the fixed release names, whatever the input files were called.
  const ZipEntry entries[] = {
      {std::string(ReleaseProgramName), com},
      {std::string(ReleasePictureName), pcx},
      {std::string(ReleaseScrollerName), ovr},
      {std::string(ReleaseDescriptionName), description},
  };
  const std::vector<uint8_t> zip = WriteZip(entries, ReleaseTime());
  WriteOutput(args.output, zip);
  // The stream depends on the output name, since with "-" standard output carries the ZIP itself.
  fmt::print(ReportStream(args.output),
             "{}: a DOS release of {} bytes: {} ({} bytes), {} ({} bytes), {} ({} bytes), {}\n",
             OutputName(args.output), zip.size(), ReleaseProgramName, com.size(),
             ReleasePictureName, pcx.size(), ReleaseScrollerName, ovr.size(),
             ReleaseDescriptionName);
}

}  // namespace

void AddReleaseCommand(CLI::App& app) {
  // Shared because the options and the callback use it during parsing, after this function has
  // returned; the callback's copy of the pointer keeps it alive.
  auto args = std::make_shared<ReleaseArguments>();
  CLI::App* command =
      app.add_subcommand("release", "Pack your own intro as a DOS release ZIP for a real PC.");
  command->footer(
      "The ZIP holds KAAX.COM, the picture as kaax.dat, the scroller file as kaax.ovr and a "
      "FILE_ID.DIZ that says what the intro is and what it needs (a 386 with a VGA). Unpack it "
      "and run KAAX.COM in that folder under DOS or DOSBox. The picture must be one the intro "
      "draws (kaaxtool pcx makes it) and the scroller file one kaaxtool ovr encode writes. The "
      "files are dated now, or SOURCE_DATE_EPOCH when it is set.");
  command->add_option("PICTURE", args->picture, "the picture, an 8-bit PCX (kaax.dat)")->required();
  command->add_option("SCROLLER", args->scroller, "the scroller lines (kaax.ovr)")->required();
  command->add_option("OUT.zip", args->output, "the ZIP to write (-: standard output)")->required();
  command->add_option("--program", args->program,
                      "the KAAX.COM to put in the release (the installed one by default)");
  command->callback([args] { RunReportingInputErrors("release", [&] { WriteRelease(*args); }); });
}

}  // namespace kaaxtool
