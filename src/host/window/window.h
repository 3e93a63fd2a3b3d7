// The window frontend: kaax in an SDL window in real time, with the LED strip, the keyboard and
// the hot keys; the machine runs on a thread of its own while this one shows its frames.
#pragma once

#include <iosfwd>

#include "host/options.h"

namespace host {

// Runs `program` as `options` ask in a window, on the calling thread (SDL wants the main one).
// Returns the program's exit code, 0 when the window was closed, ExitUsage when there is no
// display, or another of kaax's codes.
int RunWindowed(const KaaxOptions& options, void (*program)(), std::ostream& out,
                std::ostream& err);

}  // namespace host
