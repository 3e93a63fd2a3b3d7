// kaax from command line to exit code: the options, then the run they choose.
#include "host/kaax.h"

#include <ostream>

#include "host/headless.h"
#include "host/options.h"

namespace host {

int RunKaax(std::span<const std::string_view> args, void (*program)(), std::ostream& out, std::ostream& err) {
  const CommandLine command_line = ReadCommandLine(args, out, err);
  if (!command_line.options) return command_line.exit_code;
  if (!command_line.options->headless) {
    err << "kaax: the window is not built yet; run with --headless\n";
    return ExitUsage;
  }
  return RunHeadless(*command_line.options, program, out, err);
}

}  // namespace host
