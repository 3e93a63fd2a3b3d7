// `kaaxtool boot-image PICTURE SCROLLER OUT.img`: the boot floppy kaax.img with these two files
// as the intro's kaax.dat and kaax.ovr, its system taken from an image or from its two parts.
#include "boot_command.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "boot_image.h"
#include "command_files.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "platform/boot/boot_layout.h"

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

void WriteImage(const BootImageArguments& args) {
  BootSystem system;
  std::string system_name;
  // `program` is dereferenced without a test because the parser accepts neither part without the
  // other.
  if (args.boot_sector) {
    InputFile sector(*args.boot_sector);
    InputFile program(*args.program);
    // The cap is one byte above the size a boot sector must have; CheckBootSector below settles
    // the exact length.
    system = {ReadWhole(sector, boot_layout::SectorBytes + 1, "a boot sector"),
              ReadWhole(program, boot_layout::SegmentParagraphs * 16, "a program")};
    system_name = sector.name();
    CheckBootSector(system.boot_sector, system_name);
  } else {
    const std::optional<std::string> from = args.from ? args.from : InstalledImage();
    if (!from)
      throw InputError(
          "no installed kaax.img to take the boot sector and the program from: name an image "
          "with --from, or both parts with --boot-sector and --program");
    InputFile image(*from);
    image.RefuseAsOutput(args.output);
    // Only the boot sector and the program are kept. The source image's files and command tail are
    // dropped, so the new image has a tail only if --command-tail gives one.
    system =
        ReadBootImage(image.Whole(boot_layout::ImageBytes, "a boot floppy"), image.name()).system;
    system_name = image.name();
  }

  std::vector<BootFile> files;
  // The order matters: it is the order of the files on the disk, and the report below names them
  // as files[0] and files[1].
  for (const auto& [input, name] :
       {std::pair{args.picture, "KAAX.DAT"}, {args.scroller, "KAAX.OVR"}}) {
    InputFile file(input);
    file.RefuseAsOutput(args.output);
    files.push_back({name, ReadWhole(file, boot_layout::MemoryEndParagraph * 16, "a data file")});
  }
  // The image is complete in memory before any output is written, so input that fails a check here
  // leaves no partial image behind.
  const std::vector<uint8_t> image = WriteBootImage(system, files, args.command_tail, system_name);
  WriteOutput(args.output, image);
  // Reading the result back runs the reader's checks on it and yields the used size for the
  // report.
  const BootImageContents contents = ReadBootImage(image, args.output);
  fmt::print(ReportStream(args.output),
             "{}: a 1.44 MB boot floppy, {} bytes used: boot sector, {} ({} bytes), {} ({} bytes), "
             "program ({} bytes)\n",
             OutputName(args.output), contents.used_bytes, files[0].name, files[0].bytes.size(),
             files[1].name, files[1].bytes.size(), system.program.size());
}

}  // namespace

// The arguments are shared because this function returns before the command line is parsed: the
// options write into them later, and the callback's copy of the pointer keeps them alive until
// then.
void AddBootImageCommand(CLI::App& app) {
  auto args = std::make_shared<BootImageArguments>();
  CLI::App* command = app.add_subcommand(
      "boot-image", "Write a 1.44 MB floppy image that boots a PC straight into the intro.");
  command->footer(
      "The picture and the scroller file go on the disk as KAAX.DAT and KAAX.OVR, whatever their "
      "names. The boot sector and the program come from an image kaaxtool wrote before (the "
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
  // Together these two lines make the parts a pair and an alternative to --from, which WriteImage
  // relies on.
  sector->needs(program)->excludes(from);
  program->needs(sector)->excludes(from);
  command->add_option("--command-tail", args->command_tail,
                      "the program's command line, as DOS would give it (the check variant's)");
  command->callback([args] { RunReportingInputErrors("boot-image", [&] { WriteImage(*args); }); });
}

}  // namespace kaaxtool
