// The headless run: the program on a machine whose clock runs free, with the run's captures
// and stop condition watching the display, and the report of how the run ended.
#pragma once

#include <iosfwd>

#include "host/options.h"

namespace host {

// Runs `program` as `options` ask, console lines echoed to `out`, kaax's own messages to
// `err`; with `progress_line`, a run that --until stops shows how far it has come on `err`.
// Returns the program's exit code, or one of kaax's (see options.h).
int RunHeadless(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
                bool progress_line = false);

}  // namespace host
