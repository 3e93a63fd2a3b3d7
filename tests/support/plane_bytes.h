// A whole plane of display memory as 64 KiB of bytes, for tests that compare, count or put
// back a plane at once; read and written through the card's own Byte and SetByte.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/vga/vga.h"

namespace kaax_test {

using PlaneBytes = std::array<uint8_t, pc::vga::PlaneSize>;

inline PlaneBytes CopyPlane(const pc::vga::Planes& planes, int plane) {
  PlaneBytes bytes;
  for (uint32_t offset = 0; offset < pc::vga::PlaneSize; ++offset)
    bytes[offset] = planes.Byte(plane, offset);
  return bytes;
}

inline void SetPlane(pc::vga::Planes& planes, int plane, const PlaneBytes& bytes) {
  for (uint32_t offset = 0; offset < pc::vga::PlaneSize; ++offset)
    planes.SetByte(plane, offset, bytes[offset]);
}

}  // namespace kaax_test
