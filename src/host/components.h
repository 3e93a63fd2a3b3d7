// The run that kaax's options ask for: the machine they build, and their components in the
// run's order. A new option is one component and one line in AddOptionComponents.
#pragma once

#include <iosfwd>

#include "host/machine_options.h"
#include "host/options.h"
#include "host/run.h"

namespace host {

// Adds one component per option to `run`, after whatever the frontend added first (its link
// to the machine, the headless progress line). The order is the run's: the captures have
// every frame before --until ends the run, and a signal stops the run last of all.
void AddOptionComponents(Run& run, const KaaxOptions& options, std::ostream& err);

}  // namespace host
