// The video ROM's contents: the image with its header and fonts, the parameter tables of modes
// 03h and 13h as an IBM VGA BIOS loads them, and the default colour tables of the DAC.
#include "platform/pc/video_rom.h"

#include <algorithm>

#include "platform/pc/fonts.h"

namespace pc {

namespace {

constexpr uint8_t RomSignature[2] = {0x55, 0xAA};
constexpr uint32_t RomBlockSize = 512;  // the size byte counts 512-byte blocks
constexpr uint8_t FarReturn = 0xCB;     // RETF: the option ROM's initialisation entry
constexpr uint32_t RomEntryOffset = 3;

// Both modes run the 70 Hz timing: 449 lines (vertical total 1BFh + 2), display lines 0-399
// (display end 18Fh), retrace from line 412 (19Ch) until the line whose low four bits are Eh,
// that is lines 412-413.
const ModeParameters Modes[] = {
    {
        .mode = 0x03,
        .text = true,
        .columns = 80,
        .rows = 25,
        .character_height = 16,
        .page_size = 0x1000,
        .mode_select = 0x29,
        .cursor_shape = 0x0607,
        .misc_output = 0x67,  // colour I/O, RAM on, 28.322 MHz (720 dots), 400-line sync polarity
        .sequencer = {0x03, 0x00, 0x03, 0x00, 0x02},  // 9-dot characters, planes 0-1, odd/even
        .crtc = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
                 0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
        .graphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},  // odd/even, B800h
        .attribute =
            {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
             0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},  // blink, line graphics
        .palette = DefaultPalette::Ega64,
    },
    {
        .mode = 0x13,
        .text = false,
        .columns = 40,
        .rows = 25,
        .character_height = 8,
        .page_size = 0xFA00,
        .mode_select = 0x09,
        .cursor_shape = 0x0000,
        .misc_output = 0x63,  // colour I/O, RAM on, 25.175 MHz, 400-line sync polarity
        .sequencer = {0x03, 0x01, 0x0F, 0x00, 0x0E},  // 8-dot, all planes, chain 4
        .crtc = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                 0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
        .graphics = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F,
                     0xFF},  // 256-colour shift, A000h 64K
        .attribute =
            {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
             0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},  // graphics, 8-bit colour
        .palette = DefaultPalette::Vga256,
    },
};

// The EGA's 64 colours: bits 0-2 add two thirds of blue, green, red; bits 3-5 one third.
DacColour EgaColour(int index) {
  auto level = [index](int primary_bit, int secondary_bit) {
    return static_cast<uint8_t>(((index >> primary_bit) & 1) * 0x2A +
                                ((index >> secondary_bit) & 1) * 0x15);
  };
  return DacColour{level(2, 5), level(1, 4), level(0, 3)};
}

// Mode 13h's default table. 00h-0Fh: the 16 text colours as the text palette shows them.
constexpr uint8_t TextColoursInEga[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
// 10h-1Fh: a ramp of greys.
constexpr uint8_t GreyLevels[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                    0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
// 20h-F7h: nine runs of 24 hues, at high, medium and low value, each with high, medium and
// low saturation. A run goes blue, magenta, red, yellow, green, cyan and back towards blue,
// in five levels per side from the run's lowest to its highest component value.
constexpr uint8_t HueLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};

// Step s (0-23) of a hue run: one component rises or falls by a level per step while the
// other two stay at the run's lowest or highest value.
DacColour HueStep(const uint8_t (&levels)[5], int step) {
  const int side = step / 4, at = step % 4;  // six sides of four steps each
  const uint8_t low = levels[0], high = levels[4];
  const uint8_t rising = levels[at], falling = levels[4 - at];
  switch (side) {
    case 0: return {rising, low, high};    // blue to magenta: red rises
    case 1: return {high, low, falling};   // magenta to red: blue falls
    case 2: return {high, rising, low};    // red to yellow: green rises
    case 3: return {falling, high, low};   // yellow to green: red falls
    case 4: return {low, high, rising};    // green to cyan: blue rises
    default: return {low, falling, high};  // cyan to blue: green falls
  }
}

}  // namespace

std::vector<uint8_t> BuildVideoRomImage() {
  std::vector<uint8_t> image(VideoRomSize, 0);
  image[0] = RomSignature[0];
  image[1] = RomSignature[1];
  image[2] = static_cast<uint8_t>(VideoRomSize / RomBlockSize);
  image[RomEntryOffset] = FarReturn;
  for (size_t code = 0; code < fonts::GlyphCount; ++code) {
    std::copy(fonts::Font8x8[code].begin(), fonts::Font8x8[code].end(),
              image.begin() + VideoRomFont8x8Offset + static_cast<std::ptrdiff_t>(code * 8));
    std::copy(fonts::Font8x16[code].begin(), fonts::Font8x16[code].end(),
              image.begin() + VideoRomFont8x16Offset + static_cast<std::ptrdiff_t>(code * 16));
  }
  uint8_t sum = 0;
  for (uint8_t byte : image) sum = static_cast<uint8_t>(sum + byte);
  image.back() = static_cast<uint8_t>(-sum);
  return image;
}

const ModeParameters* FindModeParameters(uint8_t mode) {
  for (const ModeParameters& parameters : Modes) {
    if (parameters.mode == mode) return &parameters;
  }
  return nullptr;
}

std::array<DacColour, 256> DefaultDacColours(DefaultPalette palette) {
  std::array<DacColour, 256> colours{};
  if (palette == DefaultPalette::Ega64) {
    for (int i = 0; i < 64; ++i) colours[i] = EgaColour(i);
    return colours;
  }
  for (int i = 0; i < 16; ++i) colours[i] = EgaColour(TextColoursInEga[i]);
  for (int i = 0; i < 16; ++i)
    colours[16 + i] = DacColour{GreyLevels[i], GreyLevels[i], GreyLevels[i]};
  for (int run = 0; run < 9; ++run) {
    for (int step = 0; step < 24; ++step)
      colours[32 + run * 24 + step] = HueStep(HueLevels[run], step);
  }
  return colours;
}

}  // namespace pc
