// The run's last frame (--until), and the scoped watching of a machine's display that every
// observer of the host program goes through.
#pragma once

#include <cstdint>

#include "platform/pc/vga/vga.h"

namespace host {

// Stops the machine once frame `last_frame` has been composed, by throwing pc::MachineStopped
// with `exit_code` from inside the frame's delivery. Frames reach observers in the order they
// were added, so add this one last: every other observer has frame `last_frame` by then.
class StopAtFrame : public pc::FrameObserver {
 public:
  StopAtFrame(uint64_t last_frame, int exit_code) : last_frame_(last_frame), exit_code_(exit_code) {}

  bool WantsFrame(uint64_t number) const override { return number == last_frame_; }
  void OnFrame(const pc::Frame& frame) override;

  uint64_t last_frame() const { return last_frame_; }
  bool stopped() const { return stopped_; }   // the run ended here, not by the program's own end

 private:
  uint64_t last_frame_;
  int exit_code_;
  bool stopped_ = false;
};

// While it lives, `observer` watches `vga`'s display.
class ScopedObserver {
 public:
  ScopedObserver(pc::vga::Vga& vga, pc::FrameObserver& observer) : vga_(vga), observer_(observer) {
    vga_.AddObserver(&observer_);
  }
  ~ScopedObserver() { vga_.RemoveObserver(&observer_); }
  ScopedObserver(const ScopedObserver&) = delete;
  ScopedObserver& operator=(const ScopedObserver&) = delete;

 private:
  pc::vga::Vga& vga_;
  pc::FrameObserver& observer_;
};

}  // namespace host
