// The options' machine: what the command line chose, and what the frontend adds to it.
#include "host/machine_options.h"

namespace host {

pc::MachineOptions MachineOptionsFor(const KaaxOptions& options, pc::ClockMode clock,
                                     std::ostream& out, std::ostream& err) {
  pc::MachineOptions machine = options.machine;
  machine.clock = clock;
  machine.console_echo = &out;
  machine.error_output = &err;
  if (options.trace_unmodelled) machine.unmodelled_output = &err;
  return machine;
}

}  // namespace host
