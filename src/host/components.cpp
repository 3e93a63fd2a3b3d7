// The list of the run's components, one line per option, in the order the run calls them.
#include "host/components.h"

#include "host/dump.h"
#include "host/exit_codes.h"
#include "host/key_presses.h"
#include "host/led_trace.h"
#include "host/no_picture_hint.h"
#include "host/pass_timing.h"
#include "host/record/recorder.h"
#include "host/screenshot.h"
#include "host/signals.h"
#include "host/stop_at_frame.h"

namespace host {

void AddOptionComponents(Run& run, const KaaxOptions& options, std::ostream& err) {
  if (!options.intro_search.looked.empty()) run.Add<NoPictureHint>(options.intro_search, err);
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
