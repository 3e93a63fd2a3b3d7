// The keyboard BIOS: the key buffer and flags in the BIOS data area, INT 16h, the LEDs and the
// host's key events, scheduled ones delivered at the start of their retrace.
#include "platform/pc/keyboard.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/unserved.h"

namespace pc {

namespace {
constexpr uint8_t ReadKeyFunction = 0x00;
constexpr uint8_t KeyStatusFunction = 0x01;
constexpr uint8_t ShiftFlagsFunction = 0x02;

constexpr uint16_t DefaultBufferEnd = keyboard_data::Buffer + 16 * 2;
// F11 and F12 in all shift states: keys of the enhanced keyboard that only the enhanced
// functions (10h, 11h) return; the standard ones throw them away, as the BIOS does.
constexpr uint8_t FirstEnhancedOnlyScanCode = 0x85;
constexpr uint8_t LastEnhancedOnlyScanCode = 0x8C;
constexpr uint8_t EnhancedKeyboard = 0x10;
constexpr uint8_t LedBits = ScrollLockLed | NumLockLed | CapsLockLed;
constexpr unsigned LockFlagsShift = 4;  // flag bits 4-6 line up with LED bits 0-2

// Waiting for a key without a display timing to pace it still lets the clock move.
constexpr Picoseconds FallbackWait = PicosecondsPerMillisecond;
}  // namespace

Keyboard::Keyboard(Machine& machine) : machine_(machine) {}

Keyboard::~Keyboard() {
  if (observing_) machine_.vga.RemoveObserver(this);
}

void Keyboard::PowerOn() {
  SetDataByte(machine_, keyboard_data::Flags, NumLockFlag);
  SetDataByte(machine_, keyboard_data::Flags + 1, 0);
  SetDataWord(machine_, keyboard_data::BufferStart, keyboard_data::Buffer);
  SetDataWord(machine_, keyboard_data::BufferEnd, DefaultBufferEnd);
  SetDataWord(machine_, keyboard_data::BufferHead, keyboard_data::Buffer);
  SetDataWord(machine_, keyboard_data::BufferTail, keyboard_data::Buffer);
  SetDataByte(machine_, keyboard_data::KeyboardType, EnhancedKeyboard);
  leds_ = NumLockLed;
  SetDataByte(machine_, keyboard_data::LedFlags, leds_);
  scheduled_.clear();
}

void Keyboard::Handle(platform::Registers& regs) {
  if (regs.ah() == ReadKeyFunction || regs.ah() == KeyStatusFunction) DropEnhancedOnlyKeys();
  switch (regs.ah()) {
    case ReadKeyFunction:
      WaitForKey();
      regs.ax = TakeKey();
      break;
    case KeyStatusFunction:
      RefreshLeds();
      if (KeyWaiting()) {
        regs.ax = DataWord(machine_, DataWord(machine_, keyboard_data::BufferHead));
        regs.flags = static_cast<uint16_t>(regs.flags & ~platform::ZeroFlag);
      } else {
        regs.flags = static_cast<uint16_t>(regs.flags | platform::ZeroFlag);
      }
      break;
    case ShiftFlagsFunction: regs.set_al(DataByte(machine_, keyboard_data::Flags)); break;
    default: NoteUnserved(machine_.unmodelled, KeyboardInterrupt, {{"AH", regs.ah()}}); break;
  }
}

void Keyboard::Press(Key key) {
  uint8_t lock = 0;
  switch (key.scan_code) {
    case CapsLockScanCode: lock = CapsLockFlag; break;
    case NumLockScanCode: lock = NumLockFlag; break;
    case ScrollLockScanCode: lock = ScrollLockFlag; break;
    default: break;
  }
  if (lock != 0)
    return SetDataByte(machine_, keyboard_data::Flags,
                       DataByte(machine_, keyboard_data::Flags) ^ lock);

  const uint16_t tail = DataWord(machine_, keyboard_data::BufferTail);
  const uint16_t next = NextBufferOffset(tail);
  if (next == DataWord(machine_, keyboard_data::BufferHead))
    return;  // full: one slot always stays free
  SetDataWord(machine_, tail, static_cast<uint16_t>(key.scan_code << 8 | key.character));
  SetDataWord(machine_, keyboard_data::BufferTail, next);
}

void Keyboard::PressAt(uint64_t frame, Key key) {
  if (frame <= machine_.frame_count()) return Press(key);
  scheduled_.emplace(frame, key);
  if (!observing_) {
    machine_.vga.AddObserver(this);
    observing_ = true;
  }
}

void Keyboard::OnRetraceStart(uint64_t number) {
  while (!scheduled_.empty() && scheduled_.begin()->first <= number) {
    Press(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
  }
}

bool Keyboard::KeyWaiting() const {
  return DataWord(machine_, keyboard_data::BufferHead) !=
         DataWord(machine_, keyboard_data::BufferTail);
}

void Keyboard::AddLedObserver(LedObserver* observer) { led_observers_.push_back(observer); }

uint16_t Keyboard::TakeKey() {
  const uint16_t head = DataWord(machine_, keyboard_data::BufferHead);
  const uint16_t key = DataWord(machine_, head);
  SetDataWord(machine_, keyboard_data::BufferHead, NextBufferOffset(head));
  return key;
}

uint16_t Keyboard::NextBufferOffset(uint16_t offset) const {
  const auto next = static_cast<uint16_t>(offset + 2);
  return next >= DataWord(machine_, keyboard_data::BufferEnd)
             ? DataWord(machine_, keyboard_data::BufferStart)
             : next;
}

// What the BIOS sends the keyboard (command EDh) when the lock flags and the LEDs it last
// sent differ.
void Keyboard::RefreshLeds() {
  const auto wanted = static_cast<uint8_t>((DataByte(machine_, keyboard_data::Flags) & LockFlags) >>
                                           LockFlagsShift);
  if (wanted == leds_) return;
  leds_ = wanted;
  SetDataByte(
      machine_, keyboard_data::LedFlags,
      static_cast<uint8_t>((DataByte(machine_, keyboard_data::LedFlags) & ~LedBits) | wanted));
  const uint64_t frame = machine_.frame_count();
  for (LedObserver* observer : led_observers_) observer->OnLedsChanged(leds_, frame);
}

// Frame by frame, so that keys scheduled for a retrace and the observers that may stop the
// machine get their turn while the program waits.
void Keyboard::WaitForKey() {
  while (!KeyWaiting()) {
    const Picoseconds frame_ps = machine_.vga.timing().frame_ps();
    machine_.WaitFor(frame_ps != 0 ? frame_ps : FallbackWait);
    DropEnhancedOnlyKeys();
  }
}

void Keyboard::DropEnhancedOnlyKeys() {
  while (KeyWaiting()) {
    const auto scan_code = static_cast<uint8_t>(
        DataWord(machine_, DataWord(machine_, keyboard_data::BufferHead)) >> 8);
    if (scan_code < FirstEnhancedOnlyScanCode || scan_code > LastEnhancedOnlyScanCode) return;
    TakeKey();
  }
}

}  // namespace pc
