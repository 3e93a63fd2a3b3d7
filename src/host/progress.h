// The progress line of a long headless run: how far the run has come towards its --until
// frame, rewritten in place on a terminal a few times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>

#include "platform/pc/frame.h"

namespace host {

class ProgressLine : public pc::FrameObserver {
 public:
  ProgressLine(uint64_t last_frame, std::ostream& out);

  void OnRetraceStart(uint64_t number) override;
  // Blanks the line, so what is written next starts on a clean one.
  void Clear();

 private:
  uint64_t last_frame_;
  std::ostream& out_;
  std::chrono::steady_clock::time_point start_, next_update_;
  bool shown_ = false;
};

}  // namespace host
