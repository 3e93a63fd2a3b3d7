// Where things go in the window: the picture letterboxed at its shape (4:3, or the frame's own
// with square pixels) and the LED strip along the bottom, outside the picture; and the size a
// new window takes on a given screen.
#pragma once

#include <cstdint>

#include "host/options.h"

namespace host {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

// The picture's proportions for a frame of `frame_w` x `frame_h`: 4:3 whatever the mode, or
// the frame's own.
Size PictureShape(PictureAspect aspect, int frame_w, int frame_h);

// The strip's height in a window `window_h` tall: slim, but tall enough for its labels.
int LedStripHeight(int window_h);

struct WindowLayout {
  Rect picture;  // the largest rectangle of the picture's shape above the strip, centred
  Rect strip;    // the full width along the bottom; empty when the LEDs are hidden
};
WindowLayout LayOut(Size window, Size shape, bool leds);

// A new window on a screen whose free area is `usable`: the largest whole multiple of the
// 320x200 picture at `aspect` (at least one) that fits nine tenths of it, with the strip.
Size DefaultWindowSize(Size usable, PictureAspect aspect, bool leds);

}  // namespace host
