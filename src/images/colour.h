// Colours as picture files hold them, three 8-bit levels, and the VGA DAC's 6-bit levels widened
// to them the way the DAC's output is shown.
#pragma once

#include <cstdint>

namespace images {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A DAC level (0..63) as an 8-bit one: the top bits repeat in the bottom two, so 0 stays 0 and
// 63 becomes 255.
constexpr uint8_t WidenDacLevel(uint8_t level6) {
  return static_cast<uint8_t>((level6 << 2) | (level6 >> 4));
}

}  // namespace images
