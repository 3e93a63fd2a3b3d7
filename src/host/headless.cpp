// The headless run: the options' components on the virtual clock, the check that something
// will end it, and the progress line kept clear of the program's own lines.
#include "host/headless.h"

#include <ostream>

#include "host/components.h"
#include "host/exit_codes.h"
#include "host/progress.h"

namespace host {

int RunHeadless(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
                ErrorOutput error_output) {
  // Without --until or --key only the program's own end ends the run, and the intro waits
  // for a key: a recording would grow for ever.
  const bool nothing_ends_it = !options.until_frame && options.keys.empty();
  if (nothing_ends_it && options.record) {
    err << "kaax: a headless --record needs --until FRAME or --key FRAME:KEY to end it; without "
           "either the recording grows until the disk is full\n";
    return ExitUsage;
  }
  const bool terminal = error_output == ErrorOutput::Terminal;
  if (nothing_ends_it && terminal) {
    err << "kaax: warning: nothing ends this headless run but the program itself (give --until "
           "FRAME "
           "or --key FRAME:KEY); Ctrl+C stops it\n";
  }

  const bool progress_shown = terminal && (options.until_frame || options.record);
  // The progress line shares the terminal with the console's echo: each echoed line first
  // blanks it, so the two never stand on one line.
  ProgressLine* progress = nullptr;
  LineStartHook echo_hook(out, [&progress] {
    if (progress != nullptr) progress->Clear();
  });
  std::ostream echo(&echo_hook);
  Run run(MachineOptionsFor(options, pc::ClockMode::Virtual, progress_shown ? echo : out, err),
          err);
  if (progress_shown) progress = &run.Add<ProgressLine>(options.until_frame, err);
  AddOptionComponents(run, options, err);
  const int exit_code = run.Execute(program);
  echo.flush();
  return exit_code;
}

}  // namespace host
