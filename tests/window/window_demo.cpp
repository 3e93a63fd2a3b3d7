// kaax with a program of the window tests' own in place of the intro: mode 13h with a picture
// a test can find in a capture, the keyboard polled each frame as the intro polls it (which
// keeps the LEDs in line), and at Escape the keys read, one line each, back in text mode.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "host/kaax.h"
#include "platform/platform.h"
#include "window_demo_picture.h"

namespace {

constexpr uint16_t InputStatus1 = 0x3DA;
constexpr uint8_t VerticalRetrace = 0x08;
constexpr uint16_t DacWriteIndex = 0x3C8, DacData = 0x3C9;
constexpr uint16_t VideoMemory = 0xA000;
constexpr uint8_t EscapeCharacter = 0x1B;
constexpr size_t MostKeys = 64;

void WaitForRetraceStart() {
  while (platform::InPort(InputStatus1) & VerticalRetrace) {}
  while (!(platform::InPort(InputStatus1) & VerticalRetrace)) {}
}

void SetMode(uint8_t mode) {
  platform::Registers regs{};
  regs.ax = mode;
  platform::Interrupt(0x10, regs);
}

void ShowPictureAndReadKeys() {
  SetMode(0x13);
  for (const window_demo::Colour& colour : window_demo::Colours) {
    platform::OutPort(DacWriteIndex, colour.index);
    platform::OutPort(DacData, colour.red);
    platform::OutPort(DacData, colour.green);
    platform::OutPort(DacData, colour.blue);
  }
  for (int y = 0; y < window_demo::Height; ++y) {
    for (int x = 0; x < window_demo::Width; ++x) {
      platform::PokeByte(VideoMemory, static_cast<uint16_t>(y * window_demo::Width + x),
                         window_demo::ColourAt(x, y));
    }
  }
  std::vector<uint16_t> keys;
  for (;;) {
    WaitForRetraceStart();
    if (!platform::KeyAvailable()) continue;
    platform::Registers regs{};
    platform::Interrupt(0x16, regs);  // AH=00h: the key's scan code and character
    if (keys.size() < MostKeys) keys.push_back(regs.ax);
    if (regs.al() == EscapeCharacter) break;
  }
  SetMode(0x03);
  for (const uint16_t key : keys) {
    const std::string line = fmt::format("key {:04X}", key);
    platform::WriteLine(line.data(), static_cast<uint8_t>(line.size()));
  }
}

}  // namespace

// The picture goes up byte by byte with no CPU time, so the first frame that shows a part of it
// shows all of it: the tests look at the window, not at a 386's speed.
int main(int argc, char** argv) {
  std::vector<std::string_view> args = {"--cycles", "none"};
  args.insert(args.end(), argv + (argc > 0 ? 1 : 0), argv + argc);
  return host::RunKaax(args, ShowPictureAndReadKeys, std::cout, std::cerr);
}
