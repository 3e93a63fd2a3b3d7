// The list of the run's components, one line per option, in the order the run calls them.
#include "host/components.h"

#include "host/dump.h"
#include "host/exit_codes.h"
#include "host/key_presses.h"
#include "host/led_trace.h"
#include "host/pass_timing.h"
#include "host/record/recorder.h"
#include "host/screenshot.h"
#include "host/signals.h"
#include "host/stop_at_frame.h"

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

void AddOptionComponents(Run& run, const KaaxOptions& options, std::ostream& err) {
  if (options.trace_leds) run.Add<LedTrace>(err);
  if (!options.keys.empty()) run.Add<KeyPresses>(options.keys);
  if (!options.screenshots.empty()) run.Add<Screenshots>(options.screenshots);
  if (options.record) run.Add<Recorder>(*options.record);
  if (options.dump) run.Add<Dump>(*options.dump, options.pass_sums);
  if (options.timing) run.Add<PassTiming>(*options.timing, err);
  if (options.until_frame) run.Add<StopAtFrame>(*options.until_frame, ExitStoppedByUntil);
  run.Add<StopOnSignal>();  // Ctrl+C and SIGTERM end the run at the next retrace
}

}  // namespace host
