// The headless run: the options' components on the virtual clock, and nothing else.
#include "host/headless.h"

#include "host/components.h"

namespace host {

int RunHeadless(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
                bool progress_line) {
  Run run(MachineOptionsFor(options, pc::ClockMode::Virtual, out, err), err);
  AddOptionComponents(run, options, err, progress_line ? ProgressDisplay::Line : ProgressDisplay::None);
  return run.Execute(program);
}

}  // namespace host
