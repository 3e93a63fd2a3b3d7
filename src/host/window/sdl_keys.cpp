// SDL's scancodes to the PC's keystrokes, through the place table the web page shares, and
// SDL's lock modifiers as the keyboard flag bits.
#include "host/window/sdl_keys.h"

#include "frontend/key_places.h"

namespace host {

// SDL's scancodes are the USB usages of the keyboard page, the numbers the place table is kept in.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_KP_0 == 0x62);

std::optional<pc::Keystroke> KeystrokeFor(SDL_Scancode scancode, uint16_t modifiers) {
  const std::optional<frontend::KeyPlace> place =
      frontend::KeyPlaceOfUsage(static_cast<uint16_t>(scancode));
  if (!place) return std::nullopt;
  return frontend::KeystrokeAt(*place, (modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0,
                               (modifiers & KMOD_ALT) != 0);
}

uint8_t LockFlagsOf(uint16_t modifiers) {
  uint8_t flags = 0;
  if (modifiers & KMOD_NUM) flags |= pc::NumLockFlag;
  if (modifiers & KMOD_CAPS) flags |= pc::CapsLockFlag;
  if (modifiers & KMOD_SCROLL) flags |= pc::ScrollLockFlag;
  return flags;
}

}  // namespace host
