// The headless run: the shared session on the virtual clock, with nothing to show it.
#include "host/headless.h"

#include "host/session.h"

namespace host {

int RunHeadless(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
                bool progress_line) {
  Frontend frontend;
  frontend.clock = pc::ClockMode::Virtual;
  frontend.progress_line = progress_line;
  return RunSession(options, program, out, err, frontend);
}

}  // namespace host
