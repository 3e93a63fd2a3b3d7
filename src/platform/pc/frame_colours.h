// A frame's colours for the pictures written of it: one colour table for all its rows where
// the beam met several palettes, and its pixels as 8-bit red, green and blue.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/frame.h"

namespace pc {

// `frame` with one palette, into `one` (number, layout and size as `frame`'s): each pixel an
// index into the distinct colours the frame shows, in the order the rows first show them, the
// unused entries black. True when those colours fit in 256, so that `one` shows exactly what
// `frame` does; false when there are more: each colour past the 256th then takes the nearest
// of the first 256 (the least sum of squared differences of the DAC levels).
bool InOnePalette(const Frame& frame, Frame& one);

// The frame as a file of one colour table shows it exactly: the frame itself when it has one
// palette, as before (its indices and all 256 DAC entries); else `scratch` made InOnePalette;
// nullptr when its colours do not fit in 256, so that only red, green and blue (FrameRgb) keep
// the picture.
const Frame* ExactlyIndexed(const Frame& frame, Frame& scratch);

// Width * height pixels of three bytes, red, green and blue, row by row: each pixel's colour in
// its row's palette, each DAC level widened to 8 bits as every picture kaax writes takes it.
void FrameRgb(const Frame& frame, std::vector<uint8_t>& rgb);

}  // namespace pc
