// kaax's application icon: the show's K bob on a night-blue tile, drawn square at any size with
// hard pixel edges, for the desktop's icon theme.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kaaxtool {

constexpr int SmallestIconSize = 16;
constexpr int LargestIconSize = 1024;

struct IconImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue, alpha, row by row

  const uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
  }
};

// The icon at `size` x `size` pixels (SmallestIconSize..LargestIconSize). Every pixel is one of
// the tile's, the letter's body, its edge line or fully transparent: nothing is blended.
IconImage DrawIcon(int size);

}  // namespace kaaxtool
