// The messages for inputs larger than kaaxtool takes, as the commands and the converters give
// them.
#include "input_limits.h"

namespace kaaxtool {

// Builds the wording for oversized inputs, with ExactSize choosing the largest unit that divides a
// size evenly (1536 KiB, not 1.5 MiB) and leaving 0 in bytes.
std::string ExactSize(size_t bytes) {
  constexpr size_t KiB = size_t{1} << 10;
  constexpr size_t MiB = size_t{1} << 20;
  if (bytes != 0 && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
  if (bytes != 0 && bytes % KiB == 0) return std::to_string(bytes / KiB) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string LargerThanCap(std::string_view name, size_t cap, std::string_view kind) {
  return std::string(name) + ": larger than the " + ExactSize(cap) + " kaaxtool reads of " +
         std::string(kind);
}

std::string PixelCountProblem(std::string_view name, uint64_t width, uint64_t height) {
  // Exactly MaxPicturePixels still passes. Sides that fit in 32 bits cannot overflow the 64-bit
  // product.
  if (width * height <= MaxPicturePixels) return {};
  return std::string(name) + ": a picture of " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels is larger than kaaxtool handles";
}

}  // namespace kaaxtool
