// Running kaaxtool's command line: CLI11's errors turned into our two failure exit codes, a
// group's missing or unknown command named with the commands it has, and the standard streams
// checked at the end.
#include "command_line.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include "files/standard_output.h"
#include "files/temporaries.h"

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
    fmt::print(stderr, "{}: a command is required: {}\n", PathOf(reached),
               fmt::join(commands, ", "));
  } else {
    fmt::print(stderr, "{}: unknown command '{}'; the commands are: {}\n", PathOf(reached),
               rest.front(), fmt::join(commands, ", "));
  }
  fmt::print(stderr, "Run with --help for more information.\n");
  return true;
}

// By stdio, which throws nothing, since standard error may be lost too.
void ReportLostOutput(int error) {
  std::fprintf(stderr, "kaaxtool: %s\n", files::StandardOutputFailure(error).c_str());
}

// What the command printed must have reached standard output; an error on standard error
// cannot be told, only shown in the exit code.
int CheckStandardStreams(int exit_code, bool output_loss_told) {
  if (const int error = files::StandardOutputError()) {
    if (!output_loss_told) ReportLostOutput(error);
    if (exit_code == 0) exit_code = ExitBadInput;
  }
  if ((std::fflush(stderr) != 0 || std::ferror(stderr)) && exit_code == 0) exit_code = ExitBadInput;
  return exit_code;
}

int RunCommand(CLI::App& app, int argc, char** argv, bool& output_loss_told) {
  try {
    app.parse(argc, argv);
    return 0;
  } catch (const std::system_error& e) {
    // fmt's report of a write the stream refused, and the only stream that throws is standard
    // output; what it still held is dropped, so the end's check says it once.
    ReportLostOutput(e.code().value() != 0 ? e.code().value() : files::StandardOutputError());
    __fpurge(stdout);
    output_loss_told = true;
    return ExitBadInput;
  } catch (const CLI::RuntimeError& e) {
    // A command that refused its input has said why already.
    return e.get_exit_code();
  } catch (const CLI::RequiredError& e) {
    if (!ReportMissingCommand(app)) app.exit(e);
    return ExitBadUsage;
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);  // help goes to standard output, errors to standard error
    return code == 0 ? 0 : ExitBadUsage;
  } catch (const std::exception& e) {
    fmt::print(stderr, "kaaxtool: {}\n", e.what());
    return ExitBadInput;
  }
}

}  // namespace

int RunCommandLine(CLI::App& app, int argc, char** argv) {
  files::KeepStandardOutputErrors();
  files::ReportFileSizeLimitAsAnError();
  bool output_loss_told = false;
  int exit_code = ExitBadInput;
  try {
    exit_code = RunCommand(app, argc, argv, output_loss_told);
  } catch (const std::system_error&) {
    // A message to standard error that standard error refused: the exit code tells it.
  }
  return CheckStandardStreams(exit_code, output_loss_told);
}

}  // namespace kaaxtool
