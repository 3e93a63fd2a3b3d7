// The keyboard interrupt's translation table of a US PC keyboard: for each set 1 scan code
// the word (scan code high, character low) it stores plain, with Shift, with Ctrl and with Alt.
#include <array>

#include "platform/pc/bios_data.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"

namespace pc {

namespace {

constexpr uint16_t None = 0xFFFF;  // the BIOS stores nothing for this combination

struct Entry {
  uint16_t plain, shift, ctrl, alt;
};

enum class Kind : uint8_t {
  Plain,   // the columns as they stand
  Letter,  // Caps Lock swaps the plain and Shift columns
  Keypad,  // Num Lock swaps them (digits in the Shift column)
};

struct Row {
  uint8_t scan_code;
  Kind kind;
  Entry entry;
};

// Character 0 for the function and cursor keys: what INT 16h AH=00h reports for them.
constexpr Row MainRows[] = {
    {0x01, Kind::Plain, {0x011B, 0x011B, 0x011B, 0x0100}},  // Escape
    {0x02, Kind::Plain, {0x0231, 0x0221, None, 0x7800}},    // 1 !
    {0x03, Kind::Plain, {0x0332, 0x0340, 0x0300, 0x7900}},  // 2 @ (Ctrl: NUL)
    {0x04, Kind::Plain, {0x0433, 0x0423, None, 0x7A00}},    // 3 #
    {0x05, Kind::Plain, {0x0534, 0x0524, None, 0x7B00}},    // 4 $
    {0x06, Kind::Plain, {0x0635, 0x0625, None, 0x7C00}},    // 5 %
    {0x07, Kind::Plain, {0x0736, 0x075E, 0x071E, 0x7D00}},  // 6 ^
    {0x08, Kind::Plain, {0x0837, 0x0826, None, 0x7E00}},    // 7 &
    {0x09, Kind::Plain, {0x0938, 0x092A, None, 0x7F00}},    // 8 *
    {0x0A, Kind::Plain, {0x0A39, 0x0A28, None, 0x8000}},    // 9 (
    {0x0B, Kind::Plain, {0x0B30, 0x0B29, None, 0x8100}},    // 0 )
    {0x0C, Kind::Plain, {0x0C2D, 0x0C5F, 0x0C1F, 0x8200}},  // - _
    {0x0D, Kind::Plain, {0x0D3D, 0x0D2B, None, 0x8300}},    // = +
    {0x0E, Kind::Plain, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},  // Backspace
    {0x0F, Kind::Plain, {0x0F09, 0x0F00, 0x9400, 0xA500}},  // Tab
    {0x1A, Kind::Plain, {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00}},  // [ {
    {0x1B, Kind::Plain, {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00}},  // ] }
    {0x1C, Kind::Plain, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},  // Enter
    {0x27, Kind::Plain, {0x273B, 0x273A, None, 0x2700}},    // ; :
    {0x28, Kind::Plain, {0x2827, 0x2822, None, 0x2800}},    // ' "
    {0x29, Kind::Plain, {0x2960, 0x297E, None, 0x2900}},    // ` ~
    {0x2B, Kind::Plain, {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00}},  // backslash |
    {0x33, Kind::Plain, {0x332C, 0x333C, None, 0x3300}},    // , <
    {0x34, Kind::Plain, {0x342E, 0x343E, None, 0x3400}},    // . >
    {0x35, Kind::Plain, {0x352F, 0x353F, None, 0x3500}},    // / ?
    {0x37, Kind::Plain, {0x372A, 0x372A, 0x9600, 0x3700}},  // keypad *
    {0x39, Kind::Plain, {0x3920, 0x3920, 0x3920, 0x3920}},  // Space
    {0x4A, Kind::Plain, {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}},  // keypad -
    {0x4E, Kind::Plain, {0x4E2B, 0x4E2B, 0x9000, 0x4E00}},  // keypad +
    {0x56, Kind::Plain, {0x565C, 0x567C, None, None}},      // the 102nd key: backslash |
    {0x85, Kind::Plain, {0x8500, 0x8700, 0x8900, 0x8B00}},  // F11
    {0x86, Kind::Plain, {0x8600, 0x8800, 0x8A00, 0x8C00}},  // F12
    // The keypad's digit keys: cursor keys with Num Lock off, digits with it on.
    {0x47, Kind::Keypad, {0x4700, 0x4737, 0x7700, None}},  // 7 Home
    {0x48, Kind::Keypad, {0x4800, 0x4838, 0x8D00, None}},  // 8 Up
    {0x49, Kind::Keypad, {0x4900, 0x4939, 0x8400, None}},  // 9 PgUp
    {0x4B, Kind::Keypad, {0x4B00, 0x4B34, 0x7300, None}},  // 4 Left
    {0x4C, Kind::Keypad, {0x4C00, 0x4C35, 0x8F00, None}},  // 5
    {0x4D, Kind::Keypad, {0x4D00, 0x4D36, 0x7400, None}},  // 6 Right
    {0x4F, Kind::Keypad, {0x4F00, 0x4F31, 0x7500, None}},  // 1 End
    {0x50, Kind::Keypad, {0x5000, 0x5032, 0x9100, None}},  // 2 Down
    {0x51, Kind::Keypad, {0x5100, 0x5133, 0x7600, None}},  // 3 PgDn
    {0x52, Kind::Keypad, {0x5200, 0x5230, 0x9200, None}},  // 0 Ins
    {0x53, Kind::Keypad, {0x5300, 0x532E, 0x9300, None}},  // . Del
};

// The grey keys: the keypad's cursor meanings whatever Num Lock says, with Alt codes of their own.
constexpr Row ExtendedRows[] = {
    {0x1C, Kind::Plain, {0x1C0D, 0x1C0D, 0x1C0A, 0xA600}},  // keypad Enter
    {0x35, Kind::Plain, {0x352F, 0x352F, 0x9500, 0xA400}},  // keypad /
    {0x47, Kind::Plain, {0x4700, 0x4700, 0x7700, 0x9700}},  // Home
    {0x48, Kind::Plain, {0x4800, 0x4800, 0x8D00, 0x9800}},  // Up
    {0x49, Kind::Plain, {0x4900, 0x4900, 0x8400, 0x9900}},  // Page Up
    {0x4B, Kind::Plain, {0x4B00, 0x4B00, 0x7300, 0x9B00}},  // Left
    {0x4D, Kind::Plain, {0x4D00, 0x4D00, 0x7400, 0x9D00}},  // Right
    {0x4F, Kind::Plain, {0x4F00, 0x4F00, 0x7500, 0x9F00}},  // End
    {0x50, Kind::Plain, {0x5000, 0x5000, 0x9100, 0xA000}},  // Down
    {0x51, Kind::Plain, {0x5100, 0x5100, 0x7600, 0xA100}},  // Page Down
    {0x52, Kind::Plain, {0x5200, 0x5200, 0x9200, 0xA200}},  // Insert
    {0x53, Kind::Plain, {0x5300, 0x5300, 0x9300, 0xA300}},  // Delete
};

// The letter keys row by row, each row's scan codes running on from its first.
constexpr struct {
  const char* letters;
  uint8_t first_scan_code;
} LetterRows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};

constexpr uint8_t FirstFunctionKey = 0x3B;  // F1; F1-F10 run on to 44h
constexpr uint8_t FunctionKeys = 10;
constexpr uint16_t ShiftF1 = 0x5400, CtrlF1 = 0x5E00, AltF1 = 0x6800;
constexpr uint8_t ControlLetterBase = 'a' - 1;  // Ctrl+A is 01h

std::optional<Row> LetterRow(uint8_t scan_code) {
  for (const auto& row : LetterRows) {
    for (uint8_t i = 0; row.letters[i] != '\0'; ++i) {
      if (scan_code != row.first_scan_code + i) continue;
      const auto letter = static_cast<uint8_t>(row.letters[i]);
      const auto code = static_cast<uint16_t>(scan_code << 8);
      return Row{scan_code,
                 Kind::Letter,
                 {static_cast<uint16_t>(code | letter),
                  static_cast<uint16_t>(code | (letter - ('a' - 'A'))),
                  static_cast<uint16_t>(code | (letter - ControlLetterBase)), code}};
    }
  }
  return std::nullopt;
}

std::optional<Row> FindRow(const Keystroke& stroke) {
  if (stroke.extended) {
    for (const Row& row : ExtendedRows)
      if (row.scan_code == stroke.scan_code) return row;
    return std::nullopt;
  }
  if (std::optional<Row> letter = LetterRow(stroke.scan_code)) return letter;
  if (stroke.scan_code >= FirstFunctionKey && stroke.scan_code < FirstFunctionKey + FunctionKeys) {
    const auto n = static_cast<uint16_t>((stroke.scan_code - FirstFunctionKey) << 8);
    return Row{stroke.scan_code,
               Kind::Plain,
               {static_cast<uint16_t>(stroke.scan_code << 8), static_cast<uint16_t>(ShiftF1 + n),
                static_cast<uint16_t>(CtrlF1 + n), static_cast<uint16_t>(AltF1 + n)}};
  }
  for (const Row& row : MainRows)
    if (row.scan_code == stroke.scan_code) return row;
  return std::nullopt;
}

}  // namespace

std::optional<Key> BiosKeyFor(const Keystroke& stroke, uint8_t flags) {
  if (!stroke.extended &&
      (stroke.scan_code == CapsLockScanCode || stroke.scan_code == NumLockScanCode ||
       stroke.scan_code == ScrollLockScanCode)) {
    return Key{stroke.scan_code, 0};
  }
  const std::optional<Row> row = FindRow(stroke);
  if (!row) return std::nullopt;
  uint16_t word = None;
  if (stroke.alt) {
    word = row->entry.alt;
  } else if (stroke.ctrl) {
    word = row->entry.ctrl;
  } else {
    bool shifted = stroke.shift;
    if (row->kind == Kind::Letter && (flags & CapsLockFlag) != 0) shifted = !shifted;
    if (row->kind == Kind::Keypad && (flags & NumLockFlag) != 0) shifted = !shifted;
    word = shifted ? row->entry.shift : row->entry.plain;
  }
  if (word == None) return std::nullopt;
  return Key{static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}

void Keyboard::Type(const Keystroke& stroke) {
  if (const std::optional<Key> key = BiosKeyFor(stroke, DataByte(machine_, keyboard_data::Flags)))
    Press(*key);
}

void Keyboard::StartWithLocks(uint8_t lock_flags) {
  const uint8_t flags = DataByte(machine_, keyboard_data::Flags);
  SetDataByte(machine_, keyboard_data::Flags,
              static_cast<uint8_t>((flags & ~LockFlags) | (lock_flags & LockFlags)));
  RefreshLeds();
}

}  // namespace pc
