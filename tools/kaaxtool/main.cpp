// kaaxtool: makes and inspects the intro's data files, with the commands that commands.cpp
// declares.
#include <CLI/CLI.hpp>

#include "command_line.h"
#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app;
  kaaxtool::DeclareCommands(app);
  return kaaxtool::RunCommandLine(app, argc, argv);
}
