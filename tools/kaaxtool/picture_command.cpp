// `kaaxtool picture OUT.pcx`: writes our default picture, the dusk scene, as the intro's
// picture file.
#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "command_files.h"
#include "pcx.h"
#include "pcx_commands.h"
#include "picture_colours.h"
#include "picture_scene.h"

namespace kaaxtool {

void AddPictureCommand(CLI::App& app) {
  // Shared with the callback below, because the option writes into this string during parsing,
  // when this function has already returned.
  auto output = std::make_shared<std::string>();
  CLI::App* command =
      app.add_subcommand("picture", "Write the default picture, a lake at dusk, as a PCX file.");
  command->footer(fmt::format(
      "The picture is drawn by kaaxtool itself: a lake at dusk under mountains, {} x {} "
      "pixels to fill the inside of the show's frame, with the show's own colours in their "
      "palette entries. The build writes it as kaax.dat.",
      FramedWidth, FramedHeight));
  command->add_option("OUT.pcx", *output, "the PCX file to write (-: standard output)")->required();
  // The scene is drawn only when the subcommand has been given, not while the command line is
  // being set up. It goes to EncodePcx without ConvertPicture: its width is FramedWidth, 318,
  // which is even as the encoder demands.
  command->callback([output] {
    RunReportingInputErrors("picture", [&] {
      const IndexedPicture picture = DefaultPicture();
      WriteOutput(*output, EncodePcx(picture));
      fmt::print(ReportStream(*output), "{}: the default picture, {} x {} pixels\n",
                 OutputName(*output), picture.width, picture.height);
    });
  });
}

}  // namespace kaaxtool
