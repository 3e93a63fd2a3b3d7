// The keyboard BIOS (INT 16h), its buffer and flag byte in the BIOS data area, the emulated
// keyboard's three lock LEDs (they follow the flag byte only when INT 16h AH=01h is served), and
// a frontend's keys as the keyboard interrupt of a US keyboard stores them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/pc/frame.h"
#include "platform/platform.h"

namespace pc {

class Machine;

// One key as the keyboard interrupt stores it: the BIOS scan code and the character (0 for
// the function and cursor keys, whose scan code then tells them apart).
struct Key {
  uint8_t scan_code;
  uint8_t character;
};

// A key as the keyboard sends it: its set 1 scan code, whether it is one of the grey keys that
// come with an E0h prefix, and the shift keys held. What every frontend types.
struct Keystroke {
  uint8_t scan_code = 0;  // set 1 make code
  bool extended = false;  // the grey cursor block, keypad Enter and keypad /
  bool shift = false, ctrl = false, alt = false;
};

// The lock keys: they toggle their flag bit and put nothing in the buffer.
constexpr uint8_t CapsLockScanCode = 0x3A;
constexpr uint8_t NumLockScanCode = 0x45;
constexpr uint8_t ScrollLockScanCode = 0x46;

// The keyboard BIOS's part of the BIOS data area (segment 0040h).
namespace keyboard_data {
constexpr uint16_t Flags = 0x17;         // byte: bit 4 Scroll, 5 Num, 6 Caps Lock on, 7 Insert
constexpr uint16_t BufferHead = 0x1A;    // word: offset of the next entry to read
constexpr uint16_t BufferTail = 0x1C;    // word: offset where the next key goes
constexpr uint16_t Buffer = 0x1E;        // 16 words: character low byte, scan code high
constexpr uint16_t BufferStart = 0x80;   // word: 001Eh
constexpr uint16_t BufferEnd = 0x82;     // word: 003Eh, first offset past the buffer
constexpr uint16_t KeyboardType = 0x96;  // byte: bit 4 set for a 101/102-key keyboard
constexpr uint16_t LedFlags = 0x97;      // byte: bits 0-2 the LEDs last sent to the keyboard
}  // namespace keyboard_data

constexpr uint8_t ScrollLockFlag = 0x10;
constexpr uint8_t NumLockFlag = 0x20;
constexpr uint8_t CapsLockFlag = 0x40;
constexpr uint8_t LockFlags = ScrollLockFlag | NumLockFlag | CapsLockFlag;

// The keyboard's LEDs, as the set-LEDs command (EDh) carries them.
constexpr uint8_t ScrollLockLed = 0x01;
constexpr uint8_t NumLockLed = 0x02;
constexpr uint8_t CapsLockLed = 0x04;

// Whatever shows the keyboard's LEDs (a window, a trace): told of every change.
// The buffer entry the keyboard interrupt of a US keyboard makes of `stroke` with the keyboard
// flag byte `flags` (Caps Lock and Num Lock matter): Alt before Ctrl before Shift, as the BIOS
// tests them. A lock key gives its own scan code with character 0, which Keyboard::Press turns
// into a toggle. Nothing for the combinations the BIOS drops (Ctrl+1, say) and for keys it
// never buffers.
std::optional<Key> BiosKeyFor(const Keystroke& stroke, uint8_t flags);

class LedObserver {
 public:
  virtual ~LedObserver() = default;
  // `leds` in the LED bits above; `frame` is the count of retraces so far.
  virtual void OnLedsChanged(uint8_t leds, uint64_t frame) = 0;
};

// Served: AH=00h waits for a key and takes it (AH scan code, AL character), AH=01h tells
// whether one waits (ZF clear, AX the key, not taken) and first brings the LEDs in line with
// the lock flags, AH=02h gives the flag byte in AL. Both AH=00h and 01h pass over F11 and F12
// (scan codes 85h-8Ch), which a BIOS returns only through its enhanced functions. Not
// modelled: the extended functions (10h-12h), typematic rate, Ctrl-Break, the shift keys and
// the keyboard controller's ports; any other AH leaves the registers as they were and is
// noted once in machine.unmodelled, as "INT 16h AH=10h".
class Keyboard : public FrameObserver {
 public:
  explicit Keyboard(Machine& machine);
  ~Keyboard() override;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Power-on: empty buffer, Num Lock on and its LED lit, as a BIOS set up the usual way boots.
  void PowerOn();
  void Handle(platform::Registers& regs);  // INT 16h

  // The host's key events, as the keyboard interrupt (INT 09h) turns them into BIOS state: a
  // lock key toggles its flag (the LEDs wait for INT 16h AH=01h); any other key joins the
  // buffer, or is dropped when the buffer is full, as the BIOS drops it with a beep.
  void Press(Key key);
  // The same at the start of retrace `frame` (at once if that retrace has passed).
  void PressAt(uint64_t frame, Key key);
  // A frontend's key, as the BIOS stores it by the lock flags of the moment (a lock key typed
  // just before changes how the next key reads).
  void Type(const Keystroke& stroke);
  // Before the program: the lock flags set to `lock_flags` (the flag byte's bits, a host
  // keyboard's locks), and the LEDs lit to match, as the BIOS's status call lights them.
  void StartWithLocks(uint8_t lock_flags);

  bool KeyWaiting() const;
  uint8_t leds() const { return leds_; }
  // Told of every change from now on, for as long as the machine lives.
  void AddLedObserver(LedObserver* observer);

  void OnRetraceStart(uint64_t number) override;

 private:
  uint16_t NextBufferOffset(uint16_t offset) const;
  uint16_t TakeKey();
  void RefreshLeds();
  void WaitForKey();
  void DropEnhancedOnlyKeys();  // F11/F12 at the head of the buffer, for AH=00h and 01h

  Machine& machine_;
  uint8_t leds_ = 0;
  std::multimap<uint64_t, Key> scheduled_;  // by retrace number
  bool observing_ = false;
  std::vector<LedObserver*> led_observers_;
};

}  // namespace pc
