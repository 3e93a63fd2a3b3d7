// The picture side of kaaxtool's command line: `pcx`, `picture` and `png`; `info` for both kinds
// of data file; and the way the commands report bad input (a message naming the file, exit 1).
#pragma once

#include <functional>
#include <string_view>

namespace CLI {
class App;
}

namespace kaaxtool {

// Adds `pcx`, `picture` and `png` to kaaxtool's command line.
void AddPictureCommands(CLI::App& app);

// One command per file; each adds its subcommand.
void AddPcxCommand(CLI::App& app);
void AddPictureCommand(CLI::App& app);
void AddPngCommand(CLI::App& app);
void AddInfoCommand(CLI::App& app);  // info_command.cpp, in its own library: it reads .ovr too

// Runs a command's work. An InputError is printed as "kaaxtool COMMAND: message" on standard
// error and ends the program with exit code 1 (through CLI::RuntimeError, which prints nothing).
void RunReportingInputErrors(std::string_view command, const std::function<void()>& work);

}  // namespace kaaxtool
