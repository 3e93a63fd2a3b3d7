// The headless frontend: the run on the free-running virtual clock, with nothing to show it
// but, on a terminal, the progress line.
#pragma once

#include <iosfwd>

#include "host/options.h"

namespace host {

// Whether kaax's standard error is a terminal a person watches.
enum class ErrorOutput { Log, Terminal };

// Runs `program` as `options` ask, console lines echoed to `out`, kaax's own messages to
// `err`. On a terminal a recording or an --until run shows how far it has come, and a run
// that nothing will end says so at the start; a recording that nothing will end is refused.
// Returns the program's exit code, or one of kaax's (see exit_codes.h).
int RunHeadless(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
                ErrorOutput error_output = ErrorOutput::Log);

}  // namespace host
