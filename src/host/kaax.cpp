// kaax from command line to exit code: the options, then the run they choose.
#include "host/kaax.h"

#include <ostream>

#include "host/dump.h"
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
  const KaaxOptions& options = *command_line.options;
  if (options.dump) program = ArmDump(*options.dump, program);
  const int exit_code = RunHeadless(options, program, out, err);
  if (options.dump) {
    if (const std::optional<std::string> failure = DumpFailure()) {
      err << "kaax: " << *failure << '\n';
      return ExitHostFailure;
    }
  }
  return exit_code;
}

}  // namespace host
