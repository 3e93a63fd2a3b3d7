// One run of a program on a machine built from kaax's options, with what every run shares
// whatever shows it: keys, LED trace, screenshots, recording, --until, and the closing report.
#pragma once

#include <functional>
#include <iosfwd>
#include <vector>

#include "host/options.h"
#include "platform/pc/clock.h"
#include "platform/pc/frame.h"
#include "platform/pc/keyboard.h"

namespace pc {
class Machine;
}

namespace host {

// What the frontend that runs the session adds to it.
struct Frontend {
  pc::ClockMode clock = pc::ClockMode::Virtual;
  std::vector<pc::FrameObserver*> observers;       // watch the display before the captures do
  std::vector<pc::LedObserver*> led_observers;
  std::function<void(pc::Machine&)> before_program;   // on the powered-on machine, before start-up
  bool progress_line = false;                      // a progress line on `err` while --until runs
};

// Runs `program` as `options` ask, console lines echoed to `out`, kaax's own messages to `err`.
// Returns the program's exit code, or one of kaax's (see options.h).
int RunSession(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
               const Frontend& frontend);

}  // namespace host
