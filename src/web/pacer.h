// The paced page's clock: the wall clock of the page's animation frames turned into the point
// of the machine's time that is due, without a race to catch up after a pause.
#pragma once

#include <cstdint>

#include "platform/pc/clock.h"

namespace web {

class Pacer {
 public:
  // The most the machine catches up on in one go (about 18 frames): more than any stutter of
  // the page, far less than a tab's time in the background.
  static constexpr pc::Picoseconds MaxCatchUp = 250 * pc::PicosecondsPerMillisecond;

  // The machine time due at wall time `now_ms` (milliseconds, as performance.now() gives them)
  // for a machine now at `machine_now`. The first call sets the origin: the machine's time
  // then runs with the wall clock. A machine more than MaxCatchUp behind continues from where
  // it is, as though it had been paused for the time it missed. Never earlier than before.
  pc::Picoseconds DueAt(double now_ms, pc::Picoseconds machine_now);

 private:
  bool started_ = false;
  double origin_ms_ = 0;
  pc::Picoseconds origin_ps_ = 0;
  pc::Picoseconds last_due_ps_ = 0;
};

}  // namespace web
