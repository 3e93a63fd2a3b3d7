// kaax's own exit codes; any other code is the program's. The help text and the manual list
// the same.
#pragma once

namespace host {

constexpr int ExitHostFailure = 1;  // kaax could not do what it was asked (a capture unwritten)
constexpr int ExitUsage = 2;  // the command line was wrong, or there is no display for a window
constexpr int ExitStoppedByUntil = 124;  // --until ended a program that was still running
// A run ended by a signal: 128 + the signal's number, as a shell reports it.
constexpr int ExitBySignal = 128;
constexpr int ExitHungUp = 129;       // SIGHUP, the terminal closed
constexpr int ExitInterrupted = 130;  // SIGINT, Ctrl+C in a terminal
constexpr int ExitTerminated = 143;   // SIGTERM

}  // namespace host
