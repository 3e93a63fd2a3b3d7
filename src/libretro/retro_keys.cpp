// The keyboard callback's key codes to USB usages, the numbers the shared place table is kept
// in, and the joypad's buttons to the keys they press.
#include "libretro/retro_keys.h"

#include "frontend/key_places.h"
#include "libretro/libretro_api.h"

namespace libretro {

namespace {

// USB usages of the keyboard page (07h) where the key codes run in blocks.
constexpr uint16_t UsageA = 0x04, UsageDigit1 = 0x1E, UsageDigit0 = 0x27, UsageF1 = 0x3A,
                   UsageKeypad1 = 0x59, UsageKeypad0 = 0x62;
// Caps the function-key block: F13 to F15 have key codes but match neither the block nor Singles,
// so they give no keystroke.
constexpr unsigned FunctionKeysOnAPc = 12;

struct CodeUsage {
  unsigned keycode;
  uint16_t usage;
};

// The single keys, by the key code's number.
constexpr CodeUsage Singles[] = {
    {key::Backspace, 0x2A},    {key::Tab, 0x2B},
    {key::Return, 0x28},       {key::Escape, 0x29},
    {key::Space, 0x2C},        {key::Quote, 0x34},
    {key::Comma, 0x36},        {key::Minus, 0x2D},
    {key::Period, 0x37},       {key::Slash, 0x38},
    {key::Semicolon, 0x33},    {key::Equals, 0x2E},
    {key::LeftBracket, 0x2F},  {key::Backslash, 0x31},
    {key::RightBracket, 0x30}, {key::Backquote, 0x35},
    {key::Delete, 0x4C},       {key::KeypadPeriod, 0x63},
    {key::KeypadDivide, 0x54}, {key::KeypadMultiply, 0x55},
    {key::KeypadMinus, 0x56},  {key::KeypadPlus, 0x57},
    {key::KeypadEnter, 0x58},  {key::Up, 0x52},
    {key::Down, 0x51},         {key::Right, 0x4F},
    {key::Left, 0x50},         {key::Insert, 0x49},
    {key::Home, 0x4A},         {key::End, 0x4D},
    {key::PageUp, 0x4B},       {key::PageDown, 0x4E},
    {key::NumLock, 0x53},      {key::CapsLock, 0x39},
    {key::ScrollLock, 0x47},   {key::Oem102, 0x64},
};

// Tries the blocks by arithmetic first, then the list of single keys. A code found in neither,
// such as a shift key's, yields nothing, and KeystrokeForKey passes that on.
std::optional<uint16_t> UsageOf(unsigned keycode) {
  // Both numberings run A to Z without gaps, so the offset carries over: C is 99, and 0x04 + 2
  // gives 0x06.
  if (keycode >= key::LetterA && keycode < key::LetterA + 26)
    return static_cast<uint16_t>(UsageA + (keycode - key::LetterA));
  // Zero needs its own case because the key codes put it before 1 and the usages after 9: 9
  // becomes 0x1E + 8 = 0x26, and 0 is 0x27.
  if (keycode == key::Digit0) return UsageDigit0;
  if (keycode > key::Digit0 && keycode <= key::Digit0 + 9)
    return static_cast<uint16_t>(UsageDigit1 + (keycode - key::Digit0 - 1));
  if (keycode == key::Keypad0) return UsageKeypad0;
  // The same shift by one as in the digit row: keypad 7 is 263, giving 0x59 + 6 = 0x5F.
  if (keycode > key::Keypad0 && keycode <= key::Keypad0 + 9)
    return static_cast<uint16_t>(UsageKeypad1 + (keycode - key::Keypad0 - 1));
  if (keycode >= key::F1 && keycode < key::F1 + FunctionKeysOnAPc)
    return static_cast<uint16_t>(UsageF1 + (keycode - key::F1));
  for (const CodeUsage& single : Singles)
    if (single.keycode == keycode) return single.usage;
  return std::nullopt;
}

// The common last step for keys and buttons; either the place lookup or the keystroke lookup may
// come back empty.
std::optional<pc::Keystroke> KeystrokeAtUsage(uint16_t usage, bool shift, bool ctrl, bool alt) {
  const std::optional<frontend::KeyPlace> place = frontend::KeyPlaceOfUsage(usage);
  if (!place) return std::nullopt;
  return frontend::KeystrokeAt(*place, shift, ctrl, alt);
}

}  // namespace

// Only Shift, Ctrl and Alt are taken from the modifiers; the Meta and lock bits are dropped here.
std::optional<pc::Keystroke> KeystrokeForKey(unsigned keycode, uint16_t modifiers) {
  const std::optional<uint16_t> usage = UsageOf(keycode);
  if (!usage) return std::nullopt;
  return KeystrokeAtUsage(*usage, (modifiers & modifier::Shift) != 0,
                          (modifiers & modifier::Ctrl) != 0, (modifiers & modifier::Alt) != 0);
}

std::optional<pc::Keystroke> KeystrokeForButton(unsigned button) {
  uint16_t usage = 0x2C;  // Space
  switch (button) {
    case joypad::Up: usage = 0x52; break;
    case joypad::Down: usage = 0x51; break;
    case joypad::Left: usage = 0x50; break;
    case joypad::Right: usage = 0x4F; break;
    case joypad::Start: usage = 0x28; break;   // Enter
    case joypad::Select: usage = 0x29; break;  // Escape
    default:
      // Ids 0 to 15 without a case of their own keep Space; 16 and above press nothing.
      if (button >= joypad::Buttons) return std::nullopt;
      break;
  }
  return KeystrokeAtUsage(usage, false, false, false);
}

// OnKey subtracts key::NumLock from an accepted code to index a three-entry array, so the accepted
// codes must stay consecutive from there: Scroll Lock gives 302 - 300 = 2.
bool IsLockKey(unsigned keycode) {
  return keycode == key::NumLock || keycode == key::CapsLock || keycode == key::ScrollLock;
}

}  // namespace libretro
