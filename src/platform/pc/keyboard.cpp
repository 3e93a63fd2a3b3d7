// Placeholder keyboard BIOS: enough for the machine to build.
#include "platform/pc/keyboard.h"

#include "platform/pc/machine.h"

namespace pc {
Keyboard::Keyboard(Machine& machine) : machine_(machine) {}
void Keyboard::PowerOn() {}
void Keyboard::Handle(platform::Registers&) {}
}  // namespace pc
