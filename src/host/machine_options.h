// The machine that kaax's options build, with the frontend's clock and streams: how every
// frontend (the window, headless, the page, the libretro core) makes its machine.
#pragma once

#include <iosfwd>

#include "host/options.h"
#include "platform/pc/machine.h"

namespace host {

// The machine of `options` with the frontend's `clock`: console lines echoed to `out`, the
// run-time's error report and (with --trace-unmodelled) the machine's notices on `err`.
pc::MachineOptions MachineOptionsFor(const KaaxOptions& options, pc::ClockMode clock,
                                     std::ostream& out, std::ostream& err);

}  // namespace host
