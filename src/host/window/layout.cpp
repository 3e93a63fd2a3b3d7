// Window geometry: letterboxing, the LED strip's place, the default window size.
#include "host/window/layout.h"

#include <algorithm>

namespace host {

namespace {
constexpr int ShowWidth = 320, ShowHeight = 200;  // the show's frames, which set the size
constexpr int StripShare = 20;                    // the strip is 1/20 of the window's height
constexpr int ShortestStrip = 16, TallestStrip = 40;
constexpr int UsableShareNumerator = 9, UsableShareDenominator = 10;
}  // namespace

Size PictureShape(PictureAspect aspect, int frame_w, int frame_h) {
  if (aspect == PictureAspect::FourThree || frame_w <= 0 || frame_h <= 0) return Size{4, 3};
  return Size{frame_w, frame_h};
}

int LedStripHeight(int window_h) {
  return std::clamp(window_h / StripShare, ShortestStrip, TallestStrip);
}

WindowLayout LayOut(Size window, Size shape, bool leds) {
  WindowLayout layout;
  int area_h = window.h;
  if (leds) {
    const int strip_h = std::min(LedStripHeight(window.h), window.h);
    layout.strip = Rect{0, window.h - strip_h, window.w, strip_h};
    area_h -= strip_h;
  }
  if (window.w <= 0 || area_h <= 0 || shape.w <= 0 || shape.h <= 0) return layout;
  // The widest picture that fits: full width if the area is tall enough, else full height.
  int w = window.w;
  int h = static_cast<int>(static_cast<int64_t>(w) * shape.h / shape.w);
  if (h > area_h) {
    h = area_h;
    w = static_cast<int>(static_cast<int64_t>(h) * shape.w / shape.h);
  }
  layout.picture = Rect{(window.w - w) / 2, (area_h - h) / 2, w, h};
  return layout;
}

Size DefaultWindowSize(Size usable, PictureAspect aspect, bool leds) {
  const Size shape = PictureShape(aspect, ShowWidth, ShowHeight);
  const int base_w = ShowWidth;
  const int base_h = ShowWidth * shape.h / shape.w;  // 240 at 4:3, 200 square
  const int room_w = usable.w * UsableShareNumerator / UsableShareDenominator;
  const int room_h = usable.h * UsableShareNumerator / UsableShareDenominator;
  const auto height_at = [&](int scale) {
    const int picture_h = base_h * scale;
    if (!leds) return picture_h;
    // The strip takes its share of the window it will be in.
    int window_h = picture_h;
    while (window_h - LedStripHeight(window_h) < picture_h) ++window_h;
    return window_h;
  };
  int scale = 1;
  while (base_w * (scale + 1) <= room_w && height_at(scale + 1) <= room_h) ++scale;
  return Size{base_w * scale, height_at(scale)};
}

}  // namespace host
