// The names a user gives keys on kaax's command line, and the BIOS scan code and character
// each stands for: what the keyboard interrupt of a US keyboard stores for that key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/pc/keyboard.h"

namespace pc {

// Letters a-z and digits 0-9 (the unshifted key: lower-case letters), space, enter, escape,
// f1-f12, up, down, left, right, capslock, numlock, scrolllock; case does not matter.
std::optional<Key> KeyNamed(std::string_view name);

// The accepted names in a few words, for help texts and errors.
std::string KeyNameSummary();

}  // namespace pc
