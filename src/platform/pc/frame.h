// A composed frame as the display shows it, and the observers that receive frames.
// Pixels are colour indices into the DAC's 256 entries of 6-bit red, green and blue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

struct DacColour {
  uint8_t red, green, blue;  // 0..63 each, as the DAC holds them
};

struct Frame {
  uint64_t number = 0;             // the retrace whose display period showed this frame (1, 2, ...)
  bool text = false;               // composed from the 80x25 text screen
  uint16_t width = 0, height = 0;  // 320x200 in the graphics modes, 720x400 in text mode
  std::vector<uint8_t> pixels;     // width * height indices, row by row
  std::array<DacColour, 256> palette{};

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Everything that watches the machine's display: windows, screenshots, recordings, the run's
// stop condition. Frames are composed only when some observer wants them, so an idle headless
// run pays nothing for composition.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // At the start of retrace `number`, once the CRTC has taken over the new start address.
  virtual void OnRetraceStart(uint64_t /*number*/) {}
  virtual bool WantsFrame(uint64_t /*number*/) const { return false; }
  // At the end of the display period after retrace `frame.number`, with what it showed.
  virtual void OnFrame(const Frame& /*frame*/) {}
};

}  // namespace pc
