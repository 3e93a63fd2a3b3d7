// kaax from command line to exit code: the options, then the frontend they choose.
#include "host/kaax.h"

#include <unistd.h>

#include <iostream>
#include <ostream>

#include "host/headless.h"
#include "host/intro_folder.h"
#include "host/options.h"
#include "host/window/window.h"

namespace host {

int RunKaax(std::span<const std::string_view> args, void (*program)(), std::ostream& out, std::ostream& err) {
  const CommandLine command_line = ReadCommandLine(args, out, err);
  if (!command_line.options) return command_line.exit_code;
  KaaxOptions options = *command_line.options;
  options.machine.current_directory = ChooseIntroFolder(options.intro_folder, ".", InstalledDataFolder());
  if (!options.headless) return RunWindowed(options, program, out, err);
  // The progress line and the warnings are for a person watching a terminal, not for a log or
  // a test's stream.
  const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
  return RunHeadless(options, program, out, err, terminal ? ErrorOutput::Terminal : ErrorOutput::Log);
}

}  // namespace host
