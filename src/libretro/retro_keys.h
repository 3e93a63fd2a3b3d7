// The libretro frontend's keys and buttons as the PC's: a keyboard key by its place (the US
// key the frontend names it by), a joypad button by the PC key it stands for.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/pc/keyboard.h"

namespace libretro {

// The PC key at the place of the keyboard callback's `keycode`, with the shift keys of
// `modifiers` held; nothing for keys a PC keyboard lacks and for the shift keys themselves.
std::optional<pc::Keystroke> KeystrokeForKey(unsigned keycode, uint16_t modifiers);

// The key a joypad button presses: the d-pad the cursor keys, Start Enter, Select Escape, the
// others Space; so a pad alone can end the show. Nothing for ids past the pad's buttons.
std::optional<pc::Keystroke> KeystrokeForButton(unsigned button);

// Whether `keycode` is one of the three lock keys, which a held key must not toggle again.
bool IsLockKey(unsigned keycode);

}  // namespace libretro
