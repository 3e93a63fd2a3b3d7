// How a frontend fits a frame into its picture area: the choice every frontend's scaler and
// the window's --scale option share.
#pragma once

namespace frontend {

enum class Scaling {
  Sharp,    // whole multiples of the frame's pixels, then a smooth last step to the area
  Nearest,  // straight to the area, each area pixel from its nearest frame pixel
};

}  // namespace frontend
