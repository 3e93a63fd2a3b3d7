// The address space's firmware side: putting ROM images in place.
// Reads and writes of the CPU are inline in memory.h; they are the pixel path.
#include "platform/pc/memory.h"

#include <algorithm>
#include <stdexcept>

namespace pc {

void AddressSpace::LoadRom(uint32_t linear, std::span<const uint8_t> image) {
  if (linear < VideoRomStart || linear + image.size() > AddressSpaceSize) {
    throw std::out_of_range("ROM image outside the ROM area");
  }
  std::copy(image.begin(), image.end(), bytes_.begin() + linear);
}

}  // namespace pc
