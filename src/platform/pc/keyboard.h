// The keyboard BIOS (INT 16h), its buffer and flag byte in the BIOS data area, and the emulated
// keyboard's three lock LEDs, which follow the flag byte only when INT 16h AH=01h is served.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pc {

class Machine;

class Keyboard {
 public:
  explicit Keyboard(Machine& machine);
  void PowerOn();
  void Handle(platform::Registers& regs);   // INT 16h

 private:
  Machine& machine_;
};

}  // namespace pc
