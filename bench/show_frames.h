// The show's own frames for the scaler's measures: ten seconds of it from the slide-in's end,
// composed once by running the intro on the emulated PC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/frame.h"

namespace bench {

constexpr uint64_t FirstShowFrame = 600;  // the loading and the slide-in are over by then
constexpr uint64_t ShowFrames = 701;      // ten seconds at 70.086 frames a second

// The frames from FirstShowFrame on, with seed 1, the intro's data files in `data_folder`
// (kaax.dat and kaax.ovr).
std::vector<pc::Frame> ComposeShowFrames(const std::string& data_folder);

}  // namespace bench
