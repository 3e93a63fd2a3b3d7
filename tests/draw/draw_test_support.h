// What the draw tests read back: the pixels of page 0 as the planes hold them, after the
// intro's own InitUnchained has set the layout up.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "display/display.h"
#include "machine_fixture.h"

namespace kaax_test {

using Point = std::pair<int, int>;  // x, y on page 0

class DrawTest : public MachineTest {
 protected:
  DrawTest() { InitUnchained(); }

  uint8_t Pixel(int x, int y) {
    return machine.vga.planes.Byte(x & 3, static_cast<uint16_t>(RowBytes * y + (x >> 2)));
  }
  // Every pixel of all four pages that is not colour 0, named as if the page 0 rows went on.
  std::set<Point> Written() {
    std::set<Point> points;
    for (int plane = 0; plane < 4; ++plane) {
      for (uint32_t offset = 0; offset < 0x10000; ++offset) {
        if (machine.vga.planes.Byte(plane, offset) != 0) {
          points.insert({static_cast<int>(offset % RowBytes) * 4 + plane,
                         static_cast<int>(offset / RowBytes)});
        }
      }
    }
    return points;
  }
  void ClearPlanes() { machine.vga.planes.Fill(0); }
};

}  // namespace kaax_test
