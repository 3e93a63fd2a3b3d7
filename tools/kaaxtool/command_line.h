// kaaxtool's command line as a whole: parsing, help and version, the exit codes every command
// shares, and the check that what was written to standard output arrived.
#pragma once

namespace CLI {
class App;
}

namespace kaaxtool {

constexpr int ExitBadInput = 1;  // a missing, unreadable or malformed input; an unwritable output
constexpr int ExitBadUsage = 2;  // unknown command or option, missing or extra arguments

// Parses the arguments and runs the command they name: 0 when it succeeds or help or the
// version was asked for, ExitBadInput when the command refused its input, ExitBadUsage for a
// wrong command line (with CLI11's message and a pointer to --help on standard error). Text
// that standard output or standard error could not take (a full disk, a closed descriptor)
// makes a success ExitBadInput, as with coreutils, with a message where one can be given.
int RunCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace kaaxtool
