// Pacing: machine time advances by the wall clock's milliseconds since an origin, and the origin
// moves up to the machine when the machine has fallen too far behind.
#include "web/pacer.h"

#include <algorithm>
#include <cmath>

namespace web {

namespace {
pc::Picoseconds PicosecondsOf(double milliseconds) {
  if (!(milliseconds > 0)) return 0;  // also a wall clock that went back, or NaN
  return static_cast<pc::Picoseconds>(
      std::llround(milliseconds * static_cast<double>(pc::PicosecondsPerMillisecond)));
}
}  // namespace

pc::Picoseconds Pacer::DueAt(double now_ms, pc::Picoseconds machine_now) {
  if (!started_) {
    started_ = true;
    origin_ms_ = now_ms;
    origin_ps_ = machine_now;
  }
  pc::Picoseconds due = origin_ps_ + PicosecondsOf(now_ms - origin_ms_);
  if (due > machine_now + MaxCatchUp) {
    origin_ms_ = now_ms;
    origin_ps_ = machine_now;
    due = machine_now;
  }
  last_due_ps_ = std::max(last_due_ps_, due);
  return last_due_ps_;
}

}  // namespace web
