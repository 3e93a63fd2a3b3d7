// The recording tests' program, through the platform contract only, as the intro is written.
#include "record_programs.h"

#include "platform/pc/vga/ports.h"
#include "platform/platform.h"

namespace record_test {

using namespace pc::vga::ports;

namespace {
constexpr uint8_t VerticalRetrace = 0x08;
constexpr uint16_t VideoMemory = 0xA000;
constexpr int Width = 320, Height = 200;
}  // namespace

// Tiles of 20 by 25 pixels in colours 16 to 23, so none equals BarColour; (45, 60) gives 16 + (2 +
// 2) % 8 = 20.
uint8_t BackgroundColour(int x, int y) { return static_cast<uint8_t>(16 + (x / 20 + y / 25) % 8); }

void NumberedFramesForever() {
  platform::Registers regs{};
  regs.ax = 0x0013;
  platform::Interrupt(0x10, regs);
  // The DAC steps to the next entry after three data writes, so one index serves all 256 colours.
  platform::OutPort(DacWriteIndexPort, 0);
  for (int i = 0; i < 256; ++i) {
    platform::OutPort(DacDataPort, static_cast<uint8_t>(i & 63));
    platform::OutPort(DacDataPort, static_cast<uint8_t>((i * 5) & 63));
    platform::OutPort(DacDataPort, static_cast<uint8_t>(63 - (i & 63)));
  }
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x)
      platform::PokeByte(VideoMemory, static_cast<uint16_t>(y * Width + x), BackgroundColour(x, y));
  }
  for (uint32_t retrace = 1;; ++retrace) {
    // Sits out a retrace already under way; otherwise one retrace could be counted twice.
    while (platform::InPort(InputStatus1ColourPort) & VerticalRetrace) {}
    while (!(platform::InPort(InputStatus1ColourPort) & VerticalRetrace)) {}
    // Starts at column 1 and reaches column 0 at retrace 320. Passed columns stay painted, so from
    // then on only the number pixel changes.
    const int bar = static_cast<int>(retrace % Width);
    for (int y = 100; y < Height; ++y)
      platform::PokeByte(VideoMemory, static_cast<uint16_t>(y * Width + bar), BarColour);
    platform::PokeByte(VideoMemory, 0, static_cast<uint8_t>(retrace));
  }
}

}  // namespace record_test
