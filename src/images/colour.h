// Colours as picture files hold them: three 8-bit levels.
#pragma once

#include <cstdint>

namespace images {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace images
