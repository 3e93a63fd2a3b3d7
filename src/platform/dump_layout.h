// The display dump that KAAXCHK.COM writes on a real PC and kaax --dump on the emulated one:
// what it holds, in which order, and at which key test of the program it is taken.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dump_layout {

// In this order: the four planes, read through Read Map Select; the 256 DAC entries as red,
// green, blue, 6 bits each, from entry 0 on; the CRTC start address, high byte then low.
// When the program ends, the 80x25 text buffer at B800:0000 follows, character and attribute.
constexpr uint32_t PlaneBytes = 65536;
constexpr uint16_t DacBytes = 256 * 3;
constexpr uint16_t StartAddressBytes = 2;
constexpr uint32_t DisplayBytes = 4 * PlaneBytes + DacBytes + StartAddressBytes;
constexpr uint16_t TextBytes = 80 * 25 * 2;
constexpr uint32_t TotalBytes = DisplayBytes + TextBytes;

// The frame loop tests for a key once before each pass, and the show's preparation once
// before the loop: the dump after PASSES passes comes at key test PASSES + 2, which then
// finds a Space waiting.
constexpr uint16_t KeyTestsBeforeFrameLoop = 1;
constexpr uint32_t KeyTestOfDump(uint32_t passes) { return passes + KeyTestsBeforeFrameLoop + 1; }
constexpr uint8_t SpaceScanCode = 0x39;
constexpr uint8_t SpaceCharacter = ' ';

}  // namespace dump_layout
