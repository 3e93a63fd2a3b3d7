// kaaxtool's command line as a whole: parsing, help, and the exit codes every command shares.
#pragma once

namespace CLI {
class App;
}

namespace kaaxtool {

constexpr int ExitBadInput = 1;   // a missing, unreadable or malformed input; an unwritable output
constexpr int ExitBadUsage = 2;   // unknown command or option, missing or extra arguments

// Parses the arguments and runs the command they name: 0 when it succeeds or help was asked
// for, ExitBadInput when the command refused its input, ExitBadUsage for a wrong command line
// (with CLI11's message and a pointer to --help on standard error).
int RunCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace kaaxtool
