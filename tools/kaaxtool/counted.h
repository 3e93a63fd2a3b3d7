// Counts as kaaxtool's messages say them: "1 byte", "2 bytes", "1 x 1 pixel".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace kaaxtool {

// `count` and the noun for it: `one` for 1, `many` for any other count ("entry", "entries").
inline std::string Counted(uint64_t count, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", count, count == 1 ? one : many);
}

// The same for a noun whose plural only adds an s.
inline std::string Counted(uint64_t count, std::string_view one) {
  return count == 1 ? fmt::format("1 {}", one) : fmt::format("{} {}s", count, one);
}

// "W x H pixels", a single pixel being one.
inline std::string PixelSize(uint64_t width, uint64_t height) {
  return fmt::format("{} x {}", width, height) + (width * height == 1 ? " pixel" : " pixels");
}

}  // namespace kaaxtool
