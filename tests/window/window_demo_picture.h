// The window demo's picture, shared by the program that draws it and the tests that look for
// it: a red left half, a green right half and a white square in the top left corner.
#pragma once

#include <cstdint>

namespace window_demo {

constexpr int Width = 320, Height = 200;
constexpr int SquareSize = 40;

struct Colour {
  uint8_t index, red, green, blue;  // a DAC entry, 6 bits a component
};
constexpr uint8_t Red = 1, Green = 2, White = 3;
constexpr Colour Colours[] = {{Red, 63, 0, 0}, {Green, 0, 63, 0}, {White, 63, 63, 63}};

constexpr uint8_t ColourAt(int x, int y) {
  if (x < SquareSize && y < SquareSize) return White;
  return x < Width / 2 ? Red : Green;
}

}  // namespace window_demo
