// `kaaxtool boot-image PICTURE SCROLLER OUT.img`: the boot floppy kaax.img with these two files
// as the intro's kaax.dat and kaax.ovr, its system taken from an image or from its two parts.
#include "boot_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "boot_image.h"
#include "command_files.h"
#include "counted.h"
#include "ovr_codec.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "platform/real_pc/boot/boot_layout.h"

namespace kaaxtool {

namespace {

// The installed image as the install lays it out, relative to kaaxtool's own folder.
#ifndef KAAX_DATA_FROM_BIN
#define KAAX_DATA_FROM_BIN "../share/kaax"
#endif

// Filled by the option parser and read by WriteImage once parsing is done. An unset optional means
// the option was not given, and the parser's rules guarantee that `boot_sector` and `program` are
// set together and never beside `from`.
struct BootImageArguments {
  std::string picture, scroller, output;
  std::optional<std::string> from, boot_sector, program;
  std::string command_tail;
};

// Starts from the running binary's own path, so the result does not depend on the current folder:
// with the default data folder, /usr/bin/kaaxtool looks for /usr/share/kaax/kaax.img. A failed
// lookup or an absent file gives nullopt, which WriteImage turns into its own message.
std::optional<std::string> InstalledImage() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path image = self.parent_path() / KAAX_DATA_FROM_BIN / "kaax.img";
  if (!std::filesystem::is_regular_file(image, error)) return std::nullopt;
  return image.lexically_normal().string();
}

// Copies the bytes so that they outlive `file`, which the callers destroy before the image is put
// together.
std::vector<uint8_t> ReadWhole(InputFile& file, size_t cap, std::string_view kind) {
  const std::span<const uint8_t> bytes = file.Whole(cap, kind);
  return {bytes.begin(), bytes.end()};
}

constexpr uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The picture goes on the disk as it is, so it must be one the intro draws: a PNG or a picture
// the loader draws nothing of is refused with the command that makes kaax.dat, never converted
// here behind the user's back with options they did not choose.
void CheckPicture(std::span<const uint8_t> bytes, const std::string& name,
                  const std::string& input) {
  if (bytes.size() >= sizeof PngSignature &&
      std::equal(std::begin(PngSignature), std::end(PngSignature), bytes.begin()))
    throw InputError(
        fmt::format("{}: a PNG, not the 8-bit PCX picture the intro draws; make one with "
                    "'kaaxtool pcx {} kaax.dat'",
                    name, input));
  const std::string why = WhyNotDrawn(ReadAsIntro(bytes, 0));
  if (!why.empty())
    throw InputError(fmt::format("{}: not a picture for the floppy: the intro {}", name, why));
}

// The same for the scroller file: what `ovr decode` would refuse is refused, a text with the
// command that makes the scroller file from it.
void CheckScroller(std::span<const uint8_t> bytes, const std::string& name,
                   const std::string& input) {
  const std::vector<ovr::Problem> problems = ovr::DecodeFile(bytes).problems;
  if (problems.empty()) return;
  std::string report = fmt::format("{}: not a scroller file kaaxtool wrote:", name);
  constexpr size_t ProblemsShown = 3;
  for (size_t i = 0; i < problems.size() && i < ProblemsShown; ++i)
    report += (i == 0 ? " " : "; ") + ovr::Describe(problems[i]);
  if (problems.size() > ProblemsShown)
    report += fmt::format("; {} more", Counted(problems.size() - ProblemsShown, "problem"));
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (ovr::EncodeText(text).problems.empty()) {
    report += fmt::format(
        ". It reads as a text: make the scroller file with 'kaaxtool ovr encode {} kaax.ovr'",
        input);
  } else {
    report += ". A text becomes one with 'kaaxtool ovr encode'";
  }
  throw InputError(report);
}

// Standard input can be read once: two inputs read from it would give the second nothing.
void RefuseStandardInputTwice(const std::vector<std::string>& inputs) {
  if (std::count(inputs.begin(), inputs.end(), std::string(StandardStream)) > 1)
    throw InputError("standard input (-) can be only one of the inputs");
}

void WriteImage(const BootImageArguments& args) {
  std::vector<std::string> input_names;
  if (args.boot_sector) {
    input_names = {*args.boot_sector, *args.program};
  } else {
    const std::optional<std::string> from = args.from ? args.from : InstalledImage();
    if (!from)
      throw InputError(
          "no installed kaax.img to take the boot sector and the program from: name an image "
          "with --from, or both parts with --boot-sector and --program");
    input_names = {*from};
  }
  input_names.push_back(args.picture);
  input_names.push_back(args.scroller);
  RefuseStandardInputTwice(input_names);

  // Every input, of whichever form, is opened and told apart from the output before any is
  // read: the output must never replace a file the command reads.
  std::vector<std::unique_ptr<InputFile>> inputs;
  for (const std::string& name : input_names) {
    inputs.push_back(std::make_unique<InputFile>(name));
    inputs.back()->RefuseAsOutput(args.output);
  }
  InputFile& picture = *inputs[inputs.size() - 2];
  InputFile& scroller = *inputs[inputs.size() - 1];

  BootSystem system;
  std::string system_name;
  if (args.boot_sector) {
    InputFile& sector = *inputs[0];
    InputFile& program = *inputs[1];
    system = {ReadWhole(sector, boot_layout::SectorBytes, "a boot sector"),
              ReadWhole(program, boot_layout::SegmentParagraphs * 16, "a program")};
    system_name = sector.name();
    CheckBootSector(system.boot_sector, system_name);
  } else {
    InputFile& image = *inputs[0];
    system =
        ReadBootImage(image.Whole(boot_layout::ImageBytes, "a boot floppy"), image.name()).system;
    system_name = image.name();
  }

  constexpr size_t DataFileCap = boot_layout::MemoryEndParagraph * 16;
  std::vector<BootFile> files{{"KAAX.DAT", ReadWhole(picture, DataFileCap, "a data file")},
                              {"KAAX.OVR", ReadWhole(scroller, DataFileCap, "a data file")}};
  CheckPicture(files[0].bytes, picture.name(), args.picture);
  CheckScroller(files[1].bytes, scroller.name(), args.scroller);
  const std::vector<uint8_t> image = WriteBootImage(system, files, args.command_tail, system_name);
  WriteOutput(args.output, image);
  const BootImageContents contents = ReadBootImage(image, args.output);
  fmt::print(ReportStream(args.output),
             "{}: a 1.44 MB boot floppy, {} bytes used: boot sector, {} ({} bytes), {} ({} bytes), "
             "program ({} bytes)\n",
             OutputName(args.output), contents.used_bytes, files[0].name, files[0].bytes.size(),
             files[1].name, files[1].bytes.size(), system.program.size());
}

}  // namespace

void AddBootImageCommand(CLI::App& app) {
  auto args = std::make_shared<BootImageArguments>();
  CLI::App* command = app.add_subcommand(
      "boot-image", "Write a 1.44 MB floppy image that boots a PC straight into the intro.");
  command->footer(
      "The picture and the scroller file go on the disk as KAAX.DAT and KAAX.OVR, whatever their "
      "names, exactly as they are: a PNG or a text is refused with the command that makes the "
      "file from it ('kaaxtool pcx', 'kaaxtool ovr encode'), and so is a picture the intro would "
      "draw nothing of or a scroller file 'kaaxtool ovr decode' refuses. No input may be the "
      "output. The boot sector and the program come from an image kaaxtool wrote before (the "
      "installed kaax.img unless --from names another), or from the build's two parts. Boot it "
      "with qemu-system-i386 -fda OUT.img, or write it to a floppy or a USB stick with dd.");
  command->add_option("PICTURE", args->picture, "the picture, an 8-bit PCX (kaax.dat)")->required();
  command->add_option("SCROLLER", args->scroller, "the scroller lines (kaax.ovr)")->required();
  command->add_option("OUT.img", args->output, "the image to write (-: standard output)")
      ->required();
  CLI::Option* from = command->add_option("--from", args->from,
                                          "take the boot sector and the program from this image");
  CLI::Option* sector =
      command->add_option("--boot-sector", args->boot_sector, "the boot sector, 512 bytes");
  CLI::Option* program =
      command->add_option("--program", args->program, "the program, as a .COM's bytes");
  sector->needs(program)->excludes(from);
  program->needs(sector)->excludes(from);
  command->add_option("--command-tail", args->command_tail,
                      "the program's command line, as DOS would give it (the check variant's)");
  command->callback([args] { RunReportingInputErrors("boot-image", [&] { WriteImage(*args); }); });
}

}  // namespace kaaxtool
