// Numbers as kaaxtool's messages say them: "1 byte", "2 bytes", "1 x 1 pixel", "0Dh". Plain
// strings, so that the converters' messages build the same on the host and in the browser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kaaxtool {

// `count` and the noun for it: `one` for 1, `many` for any other count ("entry", "entries").
inline std::string Counted(uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

// The same for a noun whose plural only adds an s.
inline std::string Counted(uint64_t count, std::string_view one) {
  return count == 1 ? "1 " + std::string(one)
                    : std::to_string(count) + ' ' + std::string(one) + 's';
}

// "W x H pixels", a single pixel being one.
inline std::string PixelSize(uint64_t width, uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height) +
         (width * height == 1 ? " pixel" : " pixels");
}

// `value` in upper-case hexadecimal, at least `digits` digits, zeros in front: Hex(13, 2) is
// "0D". Messages add the "h" or the "U+" themselves.
inline std::string Hex(uint32_t value, int digits) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), Digits[value % 16]);
    value /= 16;
  } while (value != 0);
  if (static_cast<int>(text.size()) < digits)
    text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

}  // namespace kaaxtool
