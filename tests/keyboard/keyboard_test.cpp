// The keyboard BIOS as a program meets it: INT 16h, the buffer and flag byte in the BIOS data
// area, the lock keys and LEDs, keys arriving at their frame, and the run-time's key services.
#include <cstring>
#include <utility>
#include <vector>

#include "machine_fixture.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/memory.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

using pc::Key;

// Presses keys on the emulated keyboard and reads them back by three routes: INT 16h calls, the
// BIOS data area at segment 0040h, and the run-time's KeyAvailable and ReadKey. The fixture's
// machine is the state they share. A lock key changes the flag byte at once, but the LEDs follow
// only when a status call is served, so the order of calls matters in the LED tests. Scheduled
// keys depend on the machine's frame count, which a waiting read moves forward.
constexpr Key KeyA{0x1E, 'a'};
constexpr Key KeyB{0x30, 'b'};
constexpr Key KeyEnter{0x1C, 0x0D};
// A character of 0 marks an extended key, which only its scan code identifies.
constexpr Key KeyF1{0x3B, 0x00};
constexpr Key KeyUp{0x48, 0x00};

uint8_t Flags() { return platform::PeekByte(0x0040, 0x0017); }

// The caller can preset the flags, to prove that a call really clears or sets one. The registers
// come back as the interrupt left them.
platform::Registers Int16(uint8_t ah, uint16_t flags = 0) {
  platform::Registers regs{};
  regs.set_ah(ah);
  regs.flags = flags;
  platform::Interrupt(0x16, regs);
  return regs;
}
// The zero flag is set when no key waits. It goes in clear here, so a "no key" answer can only
// come from the call setting it.
bool StatusSaysKeyWaits() { return (Int16(0x01).flags & platform::ZeroFlag) == 0; }

// Keeps each LED report with its frame, so tests can check when a change was reported and that
// repeats were not.
struct LedRecorder : pc::LedObserver {
  std::vector<std::pair<uint8_t, uint64_t>> changes;
  void OnLedsChanged(uint8_t leds, uint64_t frame) override { changes.emplace_back(leds, frame); }
};

class KeyboardBiosTest : public MachineTest {
 protected:
  void WaitFrames(int count) {
    for (int i = 0; i < count; ++i) machine.WaitFor(machine.vga.timing().frame_ps());
  }
};

TEST_F(KeyboardBiosTest, PowersOnWithAnEmptyBufferAndNumLockOnAndLit) {
  EXPECT_EQ(Flags(), pc::NumLockFlag);
  EXPECT_EQ(machine.keyboard.leds(), pc::NumLockLed);
  // Head and tail both point at the first slot, which means empty. The two words at 0080h and
  // 0082h bound the ring: 001Eh to 003Eh is 32 bytes, or 16 key words.
  EXPECT_EQ(platform::PeekWord(0x0040, 0x001A), 0x001E);
  EXPECT_EQ(platform::PeekWord(0x0040, 0x001C), 0x001E);
  EXPECT_EQ(platform::PeekWord(0x0040, 0x0080), 0x001E);
  EXPECT_EQ(platform::PeekWord(0x0040, 0x0082), 0x003E);
  EXPECT_FALSE(StatusSaysKeyWaits());
}

TEST_F(KeyboardBiosTest, KeysLeaveTheBufferInOrderAsScanCodeAndCharacterAcrossItsEnd) {
  // Three rounds of ten keys carry head and tail past the end of the 16-word ring.
  for (int round = 0; round < 3; ++round) {
    for (uint8_t i = 0; i < 10; ++i)
      machine.keyboard.Press(Key{static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>('0' + i)});
    for (uint8_t i = 0; i < 10; ++i) {
      // The scan code is the high byte and the character the low one: key 3 is 1333h.
      const uint16_t expected = static_cast<uint16_t>((0x10 + i) << 8 | ('0' + i));
      // The zero flag goes in set, so finding it clear afterwards proves that the call cleared it.
      const platform::Registers status = Int16(0x01, platform::ZeroFlag);
      ASSERT_EQ(status.flags & platform::ZeroFlag, 0) << "round " << round << " key " << int{i};
      EXPECT_EQ(status.ax, expected) << "the status call shows the key without taking it";
      EXPECT_EQ(Int16(0x00).ax, expected);
    }
    EXPECT_FALSE(StatusSaysKeyWaits());
  }
}

TEST_F(KeyboardBiosTest, StandardCallsPassOverF11AndF12AsTheBiosDoes) {
  // Only the enhanced functions return the enhanced keyboard's F11 and F12; AH=00h and 01h
  // throw them away, so they neither end a key wait nor show up as waiting.
  machine.keyboard.Press(Key{0x85, 0x00});  // F11
  // The status call has to discard F11 to answer no, so the buffer is empty again before the next
  // keys.
  EXPECT_FALSE(StatusSaysKeyWaits());
  machine.keyboard.Press(Key{0x86, 0x00});  // F12
  machine.keyboard.Press(Key{0x8C, 0x00});  // Alt+F12
  machine.keyboard.Press(KeyA);
  EXPECT_EQ(Int16(0x00).ax, (KeyA.scan_code << 8) | KeyA.character);
  EXPECT_FALSE(StatusSaysKeyWaits());
}

TEST_F(KeyboardBiosTest, StoresEachKeyInTheDataAreaWordAtTheTail) {
  machine.keyboard.Press(KeyA);
  // Scan code 1Eh and 'a' (61h) make one word, and the tail moves on by two bytes.
  EXPECT_EQ(platform::PeekWord(0x0040, 0x001E), 0x1E61);
  EXPECT_EQ(platform::PeekWord(0x0040, 0x001C), 0x0020);
}

TEST_F(KeyboardBiosTest, AFullBufferDropsFurtherKeys) {
  for (uint8_t i = 0; i < 20; ++i)
    machine.keyboard.Press(Key{static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>('a' + i)});
  // The ring has 16 slots but holds 15 keys. A sixteenth would bring the tail round to the head,
  // which already means empty. The oldest keys survive: 'a' to 'o' come out, and the later five
  // are gone.
  for (uint8_t i = 0; i < 15; ++i) EXPECT_EQ(Int16(0x00).al(), 'a' + i);
  EXPECT_FALSE(StatusSaysKeyWaits()) << "keys 16 to 20 found the buffer full";
}

TEST_F(KeyboardBiosTest, LockKeysToggleOnlyTheirFlagAndPutNothingInTheBuffer) {
  const struct {
    uint8_t scan_code, flag;
  } cases[] = {
      {pc::CapsLockScanCode, 0x40}, {pc::NumLockScanCode, 0x20}, {pc::ScrollLockScanCode, 0x10}};
  for (const auto& c : cases) {
    // 8Fh sets every bit except the three lock bits, so a toggle that touched another flag would
    // show. Caps Lock, for example, must give CFh and then 8Fh again. The poke also clears the Num
    // Lock bit set at power-on.
    platform::PokeByte(0x0040, 0x0017, 0x8F);  // Insert, Alt, Ctrl and both shifts held
    machine.keyboard.Press(Key{c.scan_code, 0});
    EXPECT_EQ(Flags(), 0x8F | c.flag) << std::hex << int{c.scan_code};
    machine.keyboard.Press(Key{c.scan_code, 0});
    EXPECT_EQ(Flags(), 0x8F) << std::hex << int{c.scan_code};
    EXPECT_FALSE(StatusSaysKeyWaits());
  }
}

TEST_F(KeyboardBiosTest, LedsFollowTheLockFlagsOnlyWhenTheStatusCallIsServed) {
  LedRecorder recorder;
  machine.keyboard.AddLedObserver(&recorder);
  // Moves the frame count to 3, so the first report carries a frame number that can't be mistaken
  // for a default.
  WaitFrames(3);

  machine.keyboard.Press(Key{pc::CapsLockScanCode, 0});
  Int16(0x02);  // the shift-flags call brings nothing in line
  EXPECT_EQ(machine.keyboard.leds(), pc::NumLockLed);
  EXPECT_TRUE(recorder.changes.empty());

  Int16(0x01);
  EXPECT_EQ(machine.keyboard.leds(), pc::NumLockLed | pc::CapsLockLed);
  EXPECT_EQ(platform::PeekByte(0x0040, 0x0097) & 0x07, pc::NumLockLed | pc::CapsLockLed);

  // The program's own change of the flag byte, the way the light routines make it.
  WaitFrames(2);
  // The mask clears all three lock bits and leaves the rest, then Scroll Lock is set alone. The
  // LEDs must still show the old state until the next status call.
  platform::AndByte(0x0040, 0x0017, static_cast<uint8_t>(~0x70));
  platform::OrByte(0x0040, 0x0017, 0x10);
  EXPECT_EQ(machine.keyboard.leds(), pc::NumLockLed | pc::CapsLockLed);
  Int16(0x01);
  Int16(0x01);  // no change, no report
  EXPECT_EQ(machine.keyboard.leds(), pc::ScrollLockLed);

  // Two reports for three status calls: frame 3 for Caps Lock, then 3 + 2 = 5 for the program's
  // own change.
  const std::vector<std::pair<uint8_t, uint64_t>> expected = {{pc::NumLockLed | pc::CapsLockLed, 3},
                                                              {pc::ScrollLockLed, 5}};
  EXPECT_EQ(recorder.changes, expected);
}

TEST_F(KeyboardBiosTest, ShiftFlagsCallGivesTheFlagByteAndUnservedCallsChangeNothing) {
  platform::PokeByte(0x0040, 0x0017, 0x63);
  EXPECT_EQ(Int16(0x02).al(), 0x63);

  machine.keyboard.Press(KeyA);
  // A key is waiting during these calls, so a function that took or reported it would change AX.
  // The distinct register values also expose any swap or overwrite.
  for (uint8_t function : std::vector<uint8_t>{0x03, 0x05, 0x10, 0x11, 0x92}) {
    platform::Registers regs{0x1234, 0x2345, 0x3456, 0x4567, 0x5678,
                             0x6789, 0x789A, 0x89AB, 0x9ABC, 0x0246};
    regs.set_ah(function);
    const platform::Registers before = regs;
    platform::Interrupt(0x16, regs);
    EXPECT_EQ(std::memcmp(&regs, &before, sizeof regs), 0) << "AH=" << std::hex << int{function};
  }
}

TEST_F(KeyboardBiosTest, TheStatusCallReturnsEveryOtherRegisterAsItCame) {
  machine.keyboard.Press(KeyB);
  platform::Registers regs{0x0100, 0x2345, 0x3456, 0x4567, 0x5678,
                           0x6789, 0x789A, 0x89AB, 0x9ABC, 0x0246};
  platform::Interrupt(0x16, regs);
  // Only AX and the zero flag (40h) may differ: AX becomes KeyB's word, 3062h, and flags 0246h
  // become 0206h.
  const platform::Registers expected{0x3062, 0x2345, 0x3456, 0x4567, 0x5678,
                                     0x6789, 0x789A, 0x89AB, 0x9ABC, 0x0206};
  EXPECT_EQ(std::memcmp(&regs, &expected, sizeof regs), 0)
      << std::hex << regs.ax << " " << regs.flags;
}

TEST_F(KeyboardBiosTest, ReadingWaitsFrameByFrameForAKeyScheduledForALaterRetrace) {
  // Two keys share retrace 5 and one comes at retrace 9. The first read has to let five frames
  // pass, the second none, and the third four more.
  machine.keyboard.PressAt(5, KeyEnter);
  machine.keyboard.PressAt(5, KeyA);
  machine.keyboard.PressAt(9, KeyB);
  EXPECT_FALSE(StatusSaysKeyWaits());

  EXPECT_EQ(Int16(0x00).ax, 0x1C0D);
  EXPECT_EQ(machine.frame_count(), 5u);
  EXPECT_EQ(Int16(0x00).ax, 0x1E61) << "both keys of retrace 5 arrived together";
  EXPECT_EQ(machine.frame_count(), 5u);
  EXPECT_EQ(Int16(0x00).ax, 0x3062);
  EXPECT_EQ(machine.frame_count(), 9u);

  machine.keyboard.PressAt(2, KeyA);  // a retrace gone by: the key is there at once
  EXPECT_TRUE(StatusSaysKeyWaits());
}

// The run-time's key services on top of INT 16h, as a program reads keys.
struct KeyCase {
  const char* name;
  Key key;
  std::vector<uint8_t> reads;  // what ReadKey gives, one call after another
};
const KeyCase kKeyCases[] = {
    {"letter", KeyA, {'a'}},
    {"enter", KeyEnter, {0x0D}},
    {"escape", {0x01, 0x1B}, {0x1B}},
    {"F1", KeyF1, {0x00, 0x3B}},
    {"F10", {0x44, 0x00}, {0x00, 0x44}},
    {"up arrow", KeyUp, {0x00, 0x48}},
};

TEST_F(KeyboardBiosTest, ReadKeyGivesExtendedKeysAsZeroThenTheirScanCode) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // This also proves that the previous case left neither a key nor a second half behind.
    EXPECT_FALSE(platform::KeyAvailable());
    machine.keyboard.Press(c.key);
    for (uint8_t expected : c.reads) {
      // For an extended key, the first read takes its whole word out of the BIOS buffer. On the
      // second round the buffer is empty, so the answer must come from the half that the run-time
      // still holds.
      EXPECT_TRUE(platform::KeyAvailable()) << "a key or its second half is pending";
      EXPECT_TRUE(platform::KeyAvailable()) << "asking takes nothing away";
      EXPECT_EQ(static_cast<uint8_t>(platform::ReadKey()), expected);
    }
    EXPECT_FALSE(platform::KeyAvailable());
  }
}

TEST_F(KeyboardBiosTest, ReadKeyReturnsTheSecondHalfBeforeANewerKey) {
  machine.keyboard.Press(KeyUp);
  machine.keyboard.Press(KeyA);
  EXPECT_EQ(platform::ReadKey(), 0);
  // 'a' already waits in the BIOS buffer here, so the held scan code has to be checked first.
  // Otherwise the 0 would be followed by 'a' and read as a different extended key.
  EXPECT_EQ(platform::ReadKey(), 0x48);
  EXPECT_EQ(platform::ReadKey(), 'a');
}

TEST_F(KeyboardBiosTest, TheRunTimeKeyTestBringsTheLedsInLine) {
  machine.keyboard.Press(Key{pc::ScrollLockScanCode, 0});
  // This call is what updates the LEDs, so it has to come before they are checked. Num Lock stays
  // lit from power-on.
  EXPECT_FALSE(platform::KeyAvailable()) << "a lock key is no key";
  EXPECT_EQ(machine.keyboard.leds(), pc::NumLockLed | pc::ScrollLockLed);
}

}  // namespace
}  // namespace kaax_test
