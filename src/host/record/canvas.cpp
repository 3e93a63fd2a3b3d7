// Fitting composed frames of any size onto the recordings' 640x400 canvas.
#include "host/record/canvas.h"

#include <algorithm>

namespace host {

// Fits a frame to the canvas through two lookup maps, one for columns and one for rows, rebuilt
// only when the frame size changes. A frame without width or height gives a canvas of index 0 and
// leaves the maps alone.
void CanvasFitter::Fit(const pc::Frame& frame, std::vector<uint8_t>& canvas) {
  canvas.resize(static_cast<size_t>(CanvasWidth) * CanvasHeight);
  if (frame.width == 0 || frame.height == 0) {
    std::fill(canvas.begin(), canvas.end(), uint8_t{0});
    return;
  }
  if (frame.width != width_ || frame.height != height_) {
    width_ = frame.width;
    height_ = frame.height;
    column_of_.resize(CanvasWidth);
    row_of_.resize(CanvasHeight);
    // Rounding down keeps the index inside the frame: at width 320, column 639 gives 319.
    for (uint32_t x = 0; x < CanvasWidth; ++x) column_of_[x] = x * width_ / CanvasWidth;
    for (uint32_t y = 0; y < CanvasHeight; ++y) row_of_[y] = y * height_ / CanvasHeight;
  }
  uint8_t* out = canvas.data();
  for (uint32_t y = 0; y < CanvasHeight; ++y) {
    const uint8_t* row = frame.pixels.data() + static_cast<size_t>(row_of_[y]) * width_;
    if (y > 0 && row_of_[y] == row_of_[y - 1]) {
      std::copy(out - CanvasWidth, out, out);  // a doubled row is the one above again
    } else {
      for (uint32_t x = 0; x < CanvasWidth; ++x) out[x] = row[column_of_[x]];
    }
    out += CanvasWidth;
  }
}

}  // namespace host
