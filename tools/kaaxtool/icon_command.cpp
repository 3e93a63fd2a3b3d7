// `kaaxtool icon SIZE OUT.png`: writes kaax's application icon at SIZE x SIZE pixels, the file
// the build installs into the desktop's icon theme at each size it has.
#include <lodepng.h>

#include <string>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "command_files.h"
#include "icon.h"
#include "icon_command.h"
#include "pcx.h"
#include "pcx_commands.h"

namespace kaaxtool {

// Registers the icon subcommand: parsing fills in the size and output name, then the callback
// draws the icon, encodes it in memory and writes it out. Both values sit in shared pointers that
// the callback copies, because this function returns before the command line is parsed.
void AddIconCommand(CLI::App& app) {
  auto size = std::make_shared<int>(0);
  auto output = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand("icon", "Write kaax's application icon as an RGBA PNG.");
  command->footer(
      "The icon is the show's K bob in its own colours on a night-blue tile with rounded corners. "
      "Every pixel is the tile's, the letter's or transparent, so it is as sharp at 16 pixels as "
      "at 256.");
  command->add_option("SIZE", *size, "the icon's width and height in pixels")
      ->required()
      ->check(CLI::Range(SmallestIconSize, LargestIconSize));
  command->add_option("OUT.png", *output, "the PNG file to write (-: standard output)")->required();
  command->callback([size, output] {
    RunReportingInputErrors("icon", [&] {
      // The range check on SIZE has already refused what DrawIcon does not take: 15 never gets
      // here.
      const IconImage icon = DrawIcon(*size);
      std::vector<unsigned char> png;
      // lodepng's default is 8-bit RGBA, the layout of IconImage's pixels; it returns 0 on
      // success.
      if (const unsigned error =
              lodepng::encode(png, icon.pixels, static_cast<unsigned>(icon.width),
                              static_cast<unsigned>(icon.height))) {
        throw InputError(fmt::format("{}: PNG encoding failed: {}", OutputName(*output),
                                     lodepng_error_text(error)));
      }
      WriteOutput(*output, std::span<const uint8_t>(png.data(), png.size()));
      // The name - sends the PNG to standard output, so the report's stream depends on the name.
      fmt::print(ReportStream(*output), "{}: the icon, {} x {} pixels\n", OutputName(*output),
                 icon.width, icon.height);
    });
  });
}

}  // namespace kaaxtool
