// kaaxtool: makes and inspects the intro's data files. Each command group adds itself here
// with one line.
#include <CLI/CLI.hpp>

#include "boot_command.h"
#include "command_line.h"
#include "icon_command.h"
#include "ovr_commands.h"
#include "pcx_commands.h"
#include "release_command.h"

int main(int argc, char** argv) {
  CLI::App app("kaaxtool: makes and inspects the data files of the kaax intro.", "kaaxtool");
  app.set_version_flag("--version", "kaaxtool " KAAX_VERSION);
  app.require_subcommand(1);
  kaaxtool::AddOvrCommands(app);
  kaaxtool::AddPictureCommands(app);
  kaaxtool::AddInfoCommand(app);
  kaaxtool::AddIconCommand(app);
  kaaxtool::AddBootImageCommand(app);
  kaaxtool::AddReleaseCommand(app);
  return kaaxtool::RunCommandLine(app, argc, argv);
}
