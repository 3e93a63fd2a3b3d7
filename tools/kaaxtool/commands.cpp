// kaaxtool's command line as one declaration: every command group adds itself here with one
// line.
#include "commands.h"

#include "boot_command.h"
#include "icon_command.h"
#include "ovr_commands.h"
#include "pcx_commands.h"
#include "release_command.h"

namespace kaaxtool {

void DeclareCommands(CLI::App& app) {
  app.name("kaaxtool");
  app.description("kaaxtool: makes and inspects the data files of the kaax intro.");
  app.set_version_flag("--version", "kaaxtool " KAAX_VERSION);
  app.require_subcommand(1);
  AddOvrCommands(app);
  AddPictureCommands(app);
  AddInfoCommand(app);
  AddIconCommand(app);
  AddBootImageCommand(app);
  AddReleaseCommand(app);
}

}  // namespace kaaxtool
