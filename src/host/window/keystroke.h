// A key as the keyboard sends it (its set 1 scan code, whether it is one of the grey keys that
// come with an E0h prefix, and the shift keys held), and what the BIOS keyboard interrupt of a
// US keyboard stores for it, by its own lock flags.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/keyboard.h"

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

}  // namespace host
