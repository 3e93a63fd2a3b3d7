// A composed frame as the display shows it, and the observers that receive frames.
// Pixels are colour indices into the DAC's 256 entries of 6-bit red, green and blue.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

struct DacColour {
  uint8_t red, green, blue;  // 0..63 each, as the DAC holds them
  friend bool operator==(const DacColour&, const DacColour&) = default;
};

// The DAC's 256 entries as a row of the display shows them.
using Palette = std::array<DacColour, 256>;

// The colours the beam met from a row of the frame on: the DAC was written, or the screen
// turned off or on, while the frame was on display, before the beam began `first_row`.
struct PaletteChange {
  uint32_t first_row;
  Palette colours;
};

struct Frame {
  uint64_t number = 0;             // the retrace whose display period showed this frame (1, 2, ...)
  bool text = false;               // composed from the 80x25 text screen
  uint16_t width = 0, height = 0;  // 320x200 in the graphics modes, 720x400 in text mode
  std::vector<uint8_t> pixels;     // width * height indices, row by row
  Palette palette{};               // the colours as the display period began: row 0's
  // The later colours, rows increasing; empty in a frame shown with one palette (most are).
  std::vector<PaletteChange> palette_changes;

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool one_palette() const { return palette_changes.empty(); }

  // The palettes by number: 0 is `palette`, n is palette_changes[n - 1]'s.
  size_t palette_count() const { return 1 + palette_changes.size(); }
  const Palette& palette_number(size_t n) const {
    return n == 0 ? palette : palette_changes[n - 1].colours;
  }
  // The number of the palette row `row` was shown with: what the DAC and the screen-off bit
  // gave as the beam began it.
  size_t palette_number_of(uint32_t row) const {
    if (palette_changes.empty()) return 0;
    return static_cast<size_t>(std::upper_bound(palette_changes.begin(), palette_changes.end(), row,
                                                [](uint32_t r, const PaletteChange& change) {
                                                  return r < change.first_row;
                                                }) -
                               palette_changes.begin());
  }
  const Palette& palette_of(uint32_t row) const { return palette_number(palette_number_of(row)); }
  // Pixel (x, y)'s colour as the display showed it.
  DacColour colour_at(int x, int y) const { return palette_of(static_cast<uint32_t>(y))[at(x, y)]; }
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
