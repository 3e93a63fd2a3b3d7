// Frames the beam showed with more than one palette, for the tests of what shows frames: one
// whose colours fit one table of 256, and one that shows 512 colours.
#pragma once

#include <array>
#include <cstdint>

#include "images/colour.h"
#include "platform/pc/frame.h"

namespace kaax_test {

// 16 x 8: indices 1-4 in a diagonal pattern; rows 0-3 in one palette, rows 4-7 in another that
// shows the same indices in other colours, one of them (index 2) a colour the first rows show
// too (index 3's). Seven distinct colours in all.
inline pc::Frame TwoPaletteFrame() {
  pc::Frame frame;
  frame.number = 7;
  frame.width = 16;
  frame.height = 8;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x)
      frame.pixels.push_back(static_cast<uint8_t>(1 + (x + y) % 4));
  }
  frame.palette[1] = {63, 0, 0};
  frame.palette[2] = {0, 63, 0};
  frame.palette[3] = {0, 0, 63};
  frame.palette[4] = {63, 63, 63};
  pc::Palette lower = frame.palette;
  lower[1] = {10, 20, 30};
  lower[2] = {0, 0, 63};  // index 3's colour above
  lower[3] = {40, 0, 40};
  lower[4] = {5, 5, 5};
  frame.palette_changes.push_back(pc::PaletteChange{4, lower});
  return frame;
}

// 32 x 16 of 512 colours: each index once in rows 0-7 and once in rows 8-15, the lower rows'
// palette the upper one's with blue at its brightest (the upper rows have none).
inline pc::Frame FiveHundredColourFrame() {
  pc::Frame frame;
  frame.number = 9;
  frame.width = 32;
  frame.height = 16;
  for (int i = 0; i < frame.width * frame.height; ++i)
    frame.pixels.push_back(static_cast<uint8_t>(i));
  for (int i = 0; i < 256; ++i)
    frame.palette[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2), 0};
  pc::Palette lower = frame.palette;
  for (pc::DacColour& colour : lower) colour.blue = 63;
  frame.palette_changes.push_back(pc::PaletteChange{8, lower});
  return frame;
}

// Pixel (x, y) of `frame` as 8-bit red, green and blue, in its row's colours.
inline std::array<uint8_t, 3> ShownRgb(const pc::Frame& frame, int x, int y) {
  const pc::DacColour colour = frame.colour_at(x, y);
  return {images::WidenDacLevel(colour.red), images::WidenDacLevel(colour.green),
          images::WidenDacLevel(colour.blue)};
}

}  // namespace kaax_test
