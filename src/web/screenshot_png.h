// The page's screenshot: the frame on show as the PNG that Ctrl+F5 writes in the window (its
// indices, its 256 DAC colours widened alike), encoded here without a PNG library.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/frame.h"

namespace web {

// The PNG's bytes: the frame's own size and indices, the palette of all 256 DAC entries, the
// image data in zlib's stored (uncompressed) blocks; a frame of several palettes re-indexed, or
// past 256 colours in truecolour, as pc::ExactlyIndexed says. Empty for a frame that has no
// pixels yet.
std::vector<uint8_t> ScreenshotPng(const pc::Frame& frame);

}  // namespace web
