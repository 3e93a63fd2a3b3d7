// The keys of a US PC keyboard by their place: the USB usage that SDL's scancodes and the
// browser's KeyboardEvent.code both name a place by, and the set 1 scan code the PC sends there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/pc/keyboard.h"

namespace frontend {

struct KeyPlace {
  uint16_t usb_usage;    // keyboard page 07h; SDL_Scancode has the same numbers
  const char* dom_code;  // KeyboardEvent.code; nullptr where the browser names another place
  uint8_t scan_code;     // set 1 make code
  bool extended;         // sent with an E0h prefix: the grey keys, keypad Enter and keypad /
};

// Every place a PC keyboard has, in the order of the scan codes.
std::span<const KeyPlace> KeyPlaces();

// The place of a USB usage or a KeyboardEvent.code; nothing for keys a PC keyboard lacks and
// for the shift keys, which the BIOS never buffers.
std::optional<KeyPlace> KeyPlaceOfUsage(uint16_t usb_usage);
std::optional<KeyPlace> KeyPlaceOfDomCode(std::string_view dom_code);

// The key at `place` with the shift keys held, as the PC's keyboard takes it.
pc::Keystroke KeystrokeAt(const KeyPlace& place, bool shift, bool ctrl, bool alt);

}  // namespace frontend
