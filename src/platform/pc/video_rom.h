// What the video BIOS's ROM holds: the image at C000:0000 (option-ROM header, the 8x8 font with
// all 256 glyphs in one run, the 8x16 font) and the parameter tables of the modes it can set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/frame.h"

namespace pc {

// ---- The ROM image (video_rom.cpp) ----------------------------------------------------------

constexpr uint32_t VideoRomSize = 0x2000;            // 8 KiB: header, fonts, checksum
constexpr uint16_t VideoRomFont8x8Offset = 0x0100;   // 256 x 8 bytes: codes 00h-FFh in one run
constexpr uint16_t VideoRomFont8x16Offset = 0x0900;  // 256 x 16 bytes

// The image as a card carries it: 55h AAh, the size in 512-byte blocks, a far return as the
// initialisation entry (the machine's firmware is ours, nothing needs to run), the fonts, and
// a last byte that makes all bytes sum to 0 modulo 256.
std::vector<uint8_t> BuildVideoRomImage();

// ---- Mode parameters (video_rom.cpp) --------------------------------------------------------

enum class DefaultPalette {
  Ega64,   // text modes: the 64 EGA colours in DAC 00h-3Fh, the rest black
  Vga256,  // mode 13h: 16 CGA colours, 16 greys, 9 x 24 hues, 8 black
};

// The register values a VGA BIOS loads for one mode, and the figures it keeps in its data area.
struct ModeParameters {
  uint8_t mode;
  bool text;
  uint8_t columns;           // character columns
  uint8_t rows;              // character rows
  uint8_t character_height;  // scan lines per character of the mode's font
  uint16_t page_size;        // bytes of display memory per page, as the data area records it
  uint8_t mode_select;       // the CGA mode-select value the data area records
  uint16_t cursor_shape;     // start (high byte) and end (low byte) as the data area records them
  uint8_t misc_output;
  std::array<uint8_t, 5> sequencer;   // 00h-04h
  std::array<uint8_t, 25> crtc;       // 00h-18h
  std::array<uint8_t, 9> graphics;    // 00h-08h
  std::array<uint8_t, 21> attribute;  // 00h-14h
  DefaultPalette palette;
};

// The parameters of `mode` (03h or 13h), or null for a mode this BIOS does not set.
const ModeParameters* FindModeParameters(uint8_t mode);

// The DAC contents a mode set loads.
std::array<DacColour, 256> DefaultDacColours(DefaultPalette palette);

}  // namespace pc
