// The picture commands as one group, and the error reporting all commands share.
#include "pcx_commands.h"

#include <cstdio>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "pcx.h"

namespace kaaxtool {

void AddPictureCommands(CLI::App& app) {
  AddPcxCommand(app);
  AddPictureCommand(app);
  AddPngCommand(app);
}

void RunReportingInputErrors(std::string_view command, const std::function<void()>& work) {
  try {
    work();
  } catch (const InputError& error) {
    fmt::print(stderr, "kaaxtool {}: {}\n", command, error.what());
    throw CLI::RuntimeError(1);
  }
}

}  // namespace kaaxtool
