// The palette entries the show draws with (frame, signature, text band, bobs) and the colours
// kaaxtool gives them, and where the picture lands inside the show's frame.
#pragma once

#include <cstdint>
#include <string_view>

#include "quantise.h"

namespace kaaxtool {

// The picture's top-left pixel lands at (1, 14); the frame lines are rows 13 and 199 and
// columns 1 and 319, so 318 x 185 pixels fill the frame's inside (column 1 lies under the
// frame's left line).
constexpr uint16_t PictureLeft = 1;
constexpr uint16_t PictureTop = 14;
constexpr uint16_t FramedWidth = 318;
constexpr uint16_t FramedHeight = 185;

struct ShowColour {
  uint8_t index;
  Rgb colour;  // 8-bit levels, each a widened 6-bit DAC level
  std::string_view role;
};

// Strong, distinct hues that read over a dusk scene; each bob's edge line is lighter than or
// contrasting with its body. Entry 20 is the text band, which the show turns black anyway.
inline constexpr ShowColour ShowColours[] = {
    {250, {255, 195, 48}, "frame"},
    {220, {255, 243, 154}, "signature"},
    {180, {125, 231, 255}, "text"},
    {20, {0, 0, 0}, "text band (black)"},
    {150, {255, 195, 239}, "first letter, edge"},
    {151, {255, 40, 170}, "first letter, body"},
    {71, {203, 255, 203}, "second letter, edge"},
    {63, {48, 235, 89}, "second letter, body"},
    {60, {255, 255, 219}, "fourth letter, edge"},
    {61, {0, 219, 255}, "fourth letter, body; caption edge"},
    {94, {255, 89, 40}, "caption ARE"},
    {97, {255, 231, 36}, "caption PROUD"},
    {101, {178, 134, 255}, "caption TO"},
    {36, {255, 255, 255}, "caption edge"},
    {68, {255, 150, 28}, "caption PRE"},
    {75, {154, 255, 60}, "caption SENT"},
};

// The entries above as fixed entries for the quantiser.
inline FixedEntries ShowFixedEntries() {
  FixedEntries fixed{};
  for (const ShowColour& c : ShowColours) fixed[c.index] = c.colour;
  return fixed;
}

}  // namespace kaaxtool
