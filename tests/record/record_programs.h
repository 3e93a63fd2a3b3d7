// The recording tests' program: mode 13h with a DAC of its own and, after each retrace start,
// the retrace's number (low byte) in the top left pixel and a bar that moves one column a
// frame, so every frame differs from the one before and names itself.
#pragma once

#include <cstdint>

namespace record_test {

constexpr uint8_t BarColour = 7;
void NumberedFramesForever();
// The colour of pixel (x, y) before the bar and the number reach it.
uint8_t BackgroundColour(int x, int y);

}  // namespace record_test
