// kaaxtool's command line as one declaration: every command group adds itself here, so the
// program and the tests that hold the manual page to it see the same commands and options.
#pragma once

#include <CLI/CLI.hpp>

namespace kaaxtool {

// Declares kaaxtool's name, version flag and every command on `app`.
void DeclareCommands(CLI::App& app);

}  // namespace kaaxtool
