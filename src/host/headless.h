// The headless frontend: the run on the free-running virtual clock, with nothing to show it
// but the progress line.
#pragma once

#include <iosfwd>

#include "host/options.h"

namespace host {

// Runs `program` as `options` ask, console lines echoed to `out`, kaax's own messages to
// `err`; with `progress_line`, a run that --until stops shows how far it has come on `err`.
// Returns the program's exit code, or one of kaax's (see exit_codes.h).
int RunHeadless(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
                bool progress_line = false);

}  // namespace host
