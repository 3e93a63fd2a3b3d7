// The recordings' canvas: every frame as 640x400 colour indices, whatever its own size, so
// one file holds the text-mode start-up and the graphics show alike.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/frame.h"

namespace host {

constexpr uint16_t CanvasWidth = 640;
constexpr uint16_t CanvasHeight = 400;
// A VGA monitor shows the canvas at 4:3, so its pixels are 5/6 as wide as tall.
constexpr int CanvasPixelAspectWidth = 5;
constexpr int CanvasPixelAspectHeight = 6;

// Nearest-neighbour fitting: canvas pixel (x, y) shows frame pixel (x * w / 640, y * h / 400).
// A 320x200 frame's pixels are doubled each way, and a 720x400 text frame loses the ninth
// column of every character cell, which is blank but for the line-drawing characters.
class CanvasFitter {
 public:
  // `canvas` becomes CanvasWidth * CanvasHeight indices, row by row.
  void Fit(const pc::Frame& frame, std::vector<uint8_t>& canvas);
  // The frame row canvas row `y` of the last Fit shows.
  uint32_t FrameRowOf(uint32_t y) const { return row_of_[y]; }

 private:
  uint16_t width_ = 0, height_ = 0;  // the frame size the maps are for
  std::vector<uint32_t> column_of_;  // frame column of each canvas column
  std::vector<uint32_t> row_of_;     // frame row of each canvas row
};

}  // namespace host
