// The key-name table: each name with the scan code and character the BIOS stores for the key
// (character 0 for the function and cursor keys, which the run-time reads as 0 then the scan code).
#include "platform/pc/key_names.h"

#include <algorithm>
#include <cctype>

namespace pc {

namespace {

struct NamedKey {
  std::string_view name;
  Key key;
};

// Scan codes of the 101/102-key keyboard's set 1, as the BIOS reports them through INT 16h.
constexpr NamedKey NamedKeys[] = {
    {"space", {0x39, ' '}},
    {"enter", {0x1C, 0x0D}},
    {"escape", {0x01, 0x1B}},
    {"f1", {0x3B, 0}},
    {"f2", {0x3C, 0}},
    {"f3", {0x3D, 0}},
    {"f4", {0x3E, 0}},
    {"f5", {0x3F, 0}},
    {"f6", {0x40, 0}},
    {"f7", {0x41, 0}},
    {"f8", {0x42, 0}},
    {"f9", {0x43, 0}},
    {"f10", {0x44, 0}},
    {"f11", {0x85, 0}},
    {"f12", {0x86, 0}},
    {"up", {0x48, 0}},
    {"down", {0x50, 0}},
    {"left", {0x4B, 0}},
    {"right", {0x4D, 0}},
    {"capslock", {CapsLockScanCode, 0}},
    {"numlock", {NumLockScanCode, 0}},
    {"scrolllock", {ScrollLockScanCode, 0}},
};

// The letter keys row by row, each row's scan codes running on from its first.
constexpr struct {
  std::string_view letters;
  uint8_t first_scan_code;
} LetterRows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};

// Digits 1-9 then 0 lie on scan codes 02h-0Bh.
constexpr std::string_view DigitRow = "1234567890";
constexpr uint8_t FirstDigitScanCode = 0x02;

}  // namespace

std::optional<Key> KeyNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.size() == 1) {
    const char c = lower[0];
    for (const auto& row : LetterRows) {
      const size_t at = row.letters.find(c);
      if (at != std::string_view::npos)
        return Key{static_cast<uint8_t>(row.first_scan_code + at), static_cast<uint8_t>(c)};
    }
    const size_t digit = DigitRow.find(c);
    if (digit != std::string_view::npos)
      return Key{static_cast<uint8_t>(FirstDigitScanCode + digit), static_cast<uint8_t>(c)};
  }
  for (const NamedKey& named : NamedKeys)
    if (named.name == lower) return named.key;
  return std::nullopt;
}

std::string KeyNameSummary() {
  return "a-z, 0-9, space, enter, escape, f1-f12, up, down, left, right, capslock, numlock, "
         "scrolllock";
}

}  // namespace pc
