// The keys a frontend types, as the keyboard interrupt of a US keyboard stores them: every kind
// of key with the shift keys and the locks, and the locks a run starts with.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"

namespace keyboard_test {
namespace {

using pc::Keystroke;

struct KeyCase {
  const char* what;
  Keystroke stroke;
  uint8_t flags;
  std::optional<uint16_t> stored;  // scan code high, character low; none: nothing stored
};

TEST(BiosKeyFor, StoresWhatTheKeyboardInterruptOfAUsKeyboardStores) {
  constexpr uint8_t Caps = pc::CapsLockFlag, Num = pc::NumLockFlag;
  const KeyCase cases[] = {
      {"a", {0x1E}, 0, 0x1E61},
      {"Shift+a", {0x1E, false, true}, 0, 0x1E41},
      {"a with Caps Lock", {0x1E}, Caps, 0x1E41},
      {"Shift+a with Caps Lock", {0x1E, false, true}, Caps, 0x1E61},
      {"Ctrl+c", {0x2E, false, false, true}, 0, 0x2E03},
      {"Alt+x", {0x2D, false, false, false, true}, 0, 0x2D00},
      {"1", {0x02}, Caps, 0x0231},
      {"Shift+1", {0x02, false, true}, 0, 0x0221},
      {"Ctrl+1: dropped", {0x02, false, false, true}, 0, std::nullopt},
      {"Alt+1", {0x02, false, false, false, true}, 0, 0x7800},
      {"Shift+/", {0x35, false, true}, 0, 0x353F},
      {"Space", {0x39}, 0, 0x3920},
      {"Enter", {0x1C}, 0, 0x1C0D},
      {"Escape", {0x01}, 0, 0x011B},
      {"Backspace", {0x0E}, 0, 0x0E08},
      {"Tab, Shift+Tab", {0x0F}, 0, 0x0F09},
      {"Shift+Tab", {0x0F, false, true}, 0, 0x0F00},
      {"F1", {0x3B}, 0, 0x3B00},
      {"Shift+F1", {0x3B, false, true}, 0, 0x5400},
      {"Ctrl+F10", {0x44, false, false, true}, 0, 0x6700},
      {"Alt+F10", {0x44, false, false, false, true}, 0, 0x7100},
      {"F12", {0x86}, 0, 0x8600},
      {"grey Up", {0x48, true}, Num, 0x4800},
      {"grey Ctrl+Left", {0x4B, true, false, true}, 0, 0x7300},
      {"grey Alt+Delete", {0x53, true, false, false, true}, 0, 0xA300},
      {"keypad 8, Num Lock off", {0x48}, 0, 0x4800},
      {"keypad 8, Num Lock on", {0x48}, Num, 0x4838},
      {"Shift+keypad 8, Num Lock on", {0x48, false, true}, Num, 0x4800},
      {"keypad Enter", {0x1C, true}, 0, 0x1C0D},
      {"keypad /", {0x35, true}, 0, 0x352F},
      {"Caps Lock: the toggle", {0x3A}, 0, 0x3A00},
      {"Num Lock: the toggle", {0x45}, Num, 0x4500},
      {"Scroll Lock: the toggle", {0x46}, 0, 0x4600},
      {"no such key", {0x5F}, 0, std::nullopt},
  };
  for (const KeyCase& key : cases) {
    SCOPED_TRACE(key.what);
    const std::optional<pc::Key> got = pc::BiosKeyFor(key.stroke, key.flags);
    ASSERT_EQ(got.has_value(), key.stored.has_value());
    if (got) {
      EXPECT_EQ(got->scan_code << 8 | got->character, *key.stored);
    }
  }
}

TEST(KeyboardType, ReadsEachKeyByTheLocksOfTheMomentAndStartWithLocksLightsTheLeds) {
  pc::Machine machine;
  // Caps Lock on from the host, Num Lock off: the flags and the LEDs follow at once.
  machine.keyboard.StartWithLocks(pc::CapsLockFlag | 0x01);  // a non-lock bit is not taken
  EXPECT_EQ(machine.ReadByte(pc::BiosDataSegment, pc::keyboard_data::Flags), pc::CapsLockFlag);
  EXPECT_EQ(machine.keyboard.leds(), pc::CapsLockLed);
  machine.keyboard.Type(Keystroke{0x1E});                      // a: A with Caps Lock
  machine.keyboard.Type(Keystroke{pc::CapsLockScanCode});      // Caps Lock off
  machine.keyboard.Type(Keystroke{0x1E});                      // a
  machine.keyboard.Type(Keystroke{0x02, false, false, true});  // Ctrl+1: nothing stored
  const uint16_t tail = machine.ReadByte(pc::BiosDataSegment, pc::keyboard_data::BufferTail);
  EXPECT_EQ(tail, pc::keyboard_data::Buffer + 2 * 2);
  EXPECT_EQ(machine.ReadByte(pc::BiosDataSegment, pc::keyboard_data::Buffer), 'A');
  EXPECT_EQ(machine.ReadByte(pc::BiosDataSegment, pc::keyboard_data::Buffer + 2), 'a');
}

}  // namespace
}  // namespace keyboard_test
