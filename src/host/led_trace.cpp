// The LED trace's line for each change of the keyboard's lights.
#include "host/led_trace.h"

#include <ostream>

namespace host {

void LedTrace::OnLedsChanged(uint8_t leds, uint64_t frame) {
  const auto state = [leds](uint8_t led) { return (leds & led) != 0 ? "on" : "off"; };
  out_ << "frame " << frame << ": LEDs Num Lock " << state(pc::NumLockLed) << ", Caps Lock "
       << state(pc::CapsLockLed) << ", Scroll Lock " << state(pc::ScrollLockLed) << std::endl;
}

}  // namespace host
