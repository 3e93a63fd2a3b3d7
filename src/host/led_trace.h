// kaax --trace-leds: each change of the keyboard's three LEDs as a line on standard error.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "host/run.h"

namespace host {

// Writes each LED change as one line, the lights in the keyboard's order left to right:
// "frame 57: LEDs Num Lock on, Caps Lock off, Scroll Lock off".
class LedTrace : public RunComponent {
 public:
  explicit LedTrace(std::ostream& out) : out_(out) {}
  void OnLedsChanged(uint8_t leds, uint64_t frame) override;

 private:
  std::ostream& out_;
};

}  // namespace host
