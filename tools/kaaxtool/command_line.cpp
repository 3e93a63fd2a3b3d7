// Running kaaxtool's command line: CLI11's errors turned into our two failure exit codes, and a
// group's missing or unknown command named with the commands it has.
#include "command_line.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace kaaxtool {

namespace {

// The innermost command or group the arguments reached.
const CLI::App& Innermost(const CLI::App& app) {
  for (const CLI::App* sub : app.get_subcommands()) {
    if (sub->parsed()) return Innermost(*sub);
  }
  return app;
}

// "kaaxtool ovr", the way a user types it.
std::string PathOf(const CLI::App& app) {
  const CLI::App* parent = app.get_parent();
  return parent == nullptr ? app.get_name() : PathOf(*parent) + " " + app.get_name();
}

// For a group that was given no command of its own, or one it does not have, a message that
// says which commands it has; CLI11's own only says that one is required.
bool ReportMissingCommand(const CLI::App& app) {
  const CLI::App& reached = Innermost(app);
  std::vector<std::string> commands;
  for (const CLI::App* sub : reached.get_subcommands({})) commands.push_back(sub->get_name());
  if (commands.empty()) return false;
  const std::vector<std::string> rest = reached.remaining();
  if (rest.empty()) {
    fmt::print(stderr, "{}: a command is required: {}\n", PathOf(reached), fmt::join(commands, ", "));
  } else {
    fmt::print(stderr, "{}: unknown command '{}'; the commands are: {}\n", PathOf(reached), rest.front(),
               fmt::join(commands, ", "));
  }
  fmt::print(stderr, "Run with --help for more information.\n");
  return true;
}

}  // namespace

int RunCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
    return 0;
  } catch (const CLI::RuntimeError& e) {
    // A command that refused its input has said why already.
    return e.get_exit_code();
  } catch (const CLI::RequiredError& e) {
    if (!ReportMissingCommand(app)) app.exit(e);
    return ExitBadUsage;
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);   // help goes to standard output, errors to standard error
    return code == 0 ? 0 : ExitBadUsage;
  } catch (const std::exception& e) {
    fmt::print(stderr, "kaaxtool: {}\n", e.what());
    return ExitBadInput;
  }
}

}  // namespace kaaxtool
