// The messages for inputs larger than kaaxtool takes, as the commands and the converters give
// them.
#include "input_limits.h"

namespace kaaxtool {

std::string LargerThanCap(std::string_view name, size_t cap, std::string_view kind) {
  return std::string(name) + ": larger than the " + std::to_string(cap >> 20) +
         " MiB kaaxtool reads of " + std::string(kind);
}

std::string PixelCountProblem(std::string_view name, uint64_t width, uint64_t height) {
  if (width * height <= MaxPicturePixels) return {};
  return std::string(name) + ": a picture of " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels is larger than kaaxtool handles";
}

}  // namespace kaaxtool
