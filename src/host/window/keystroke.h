// A key as the keyboard sends it (its set 1 scan code, whether it is one of the grey keys that
// come with an E0h prefix, and the shift keys held), what the BIOS keyboard interrupt of a US
// keyboard stores for it by its own lock flags, and a frontend's keys typed on the machine.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"

namespace host {

struct Keystroke {
  uint8_t scan_code = 0;  // set 1 make code
  bool extended = false;  // the grey cursor block, keypad Enter and keypad /
  bool shift = false, ctrl = false, alt = false;
};

// The buffer entry the BIOS makes of `stroke` with the keyboard flag byte `flags` (Caps Lock
// and Num Lock matter): Alt before Ctrl before Shift, as the BIOS tests them. A lock key gives
// its own scan code with character 0, which Keyboard::Press turns into a toggle. Nothing for
// the combinations the BIOS drops (Ctrl+1, say) and for keys it never buffers.
std::optional<pc::Key> BiosKeyFor(const Keystroke& stroke, uint8_t flags);

// Types `stroke` on `machine`'s keyboard as its BIOS stores it, by the lock flags of the moment
// (a lock key typed just before changes how the next key reads).
void TypeOn(pc::Machine& machine, const Keystroke& stroke);

// Before the program: the machine's lock flags set to `host_locks` (the flag byte's bits), and
// the LEDs lit to match by the BIOS's own status call.
void StartWithLocks(pc::Machine& machine, uint8_t host_locks);

}  // namespace host
