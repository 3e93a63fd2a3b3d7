// The host's keys as SDL reports them, turned into PC keystrokes by their place on the
// keyboard (so a key means what it means on a US PC whatever the host's layout), and the
// host's lock states as keyboard flag bits.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/pc/keyboard.h"

namespace host {

// The PC key at the place of `scancode`, with the shift keys of `modifiers` held; nothing
// for keys a PC keyboard lacks and for the shift keys themselves.
std::optional<pc::Keystroke> KeystrokeFor(SDL_Scancode scancode, uint16_t modifiers);

// Num, Caps and Scroll Lock of `modifiers` as the keyboard flag byte's bits 5, 6 and 4.
uint8_t LockFlagsOf(uint16_t modifiers);

}  // namespace host
