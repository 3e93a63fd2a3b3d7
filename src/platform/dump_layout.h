// The display dump that KAAXCHK.COM writes on a real PC and kaax --dump on the emulated one:
// what it holds, in which order, and at which key test of the program it is taken; and the pass
// sums, one line of hashes of the same display after every pass, that both write on request.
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

// ---- Pass sums -----------------------------------------------------------------------------
// One line at each key test from the frame loop's first up to the dump's: the passes so far,
// then a hash of each plane, of the DAC and the start address, all read as the dump reads them:
//   "PPPPP HHHHHHHH HHHHHHHH HHHHHHHH HHHHHHHH HHHHHHHH SSSS\r\n"
// the passes modulo 100000 in five decimal digits, planes 0-3 and the DAC in eight hex digits,
// the start address high byte then low in four. A hash takes its bytes four at a time as
// little-endian words: h = (h xor word) * HashPrime from HashStart, modulo 2^32 (FNV-1a's
// constants). Each step is a bijection of h, so a change of one word always changes the hash.
constexpr uint32_t HashStart = 2166136261u;
constexpr uint32_t HashPrime = 16777619u;
constexpr uint32_t HashStep(uint32_t h, uint32_t word) { return (h ^ word) * HashPrime; }

struct PassSums {
  uint32_t passes;
  uint32_t planes[4];
  uint32_t dac;
  uint8_t start[StartAddressBytes];
};

constexpr uint16_t SumsLineBytes = 5 + 5 * 9 + 5 + 2;  // passes, five hashes, start, CR LF

// The line of `sums` into `line`, SumsLineBytes characters: the one formatter of both writers.
inline void FormatSumsLine(const PassSums& sums, char* line) {
  constexpr char Hex[] = "0123456789ABCDEF";
  int at = 0;
  uint32_t passes = sums.passes;
  for (int digit = 4; digit >= 0; --digit) {
    line[at + digit] = static_cast<char>('0' + passes % 10);
    passes /= 10;
  }
  at += 5;
  auto hex = [&](uint32_t value, int digits) {
    line[at++] = ' ';
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
      line[at++] = Hex[(value >> shift) & 0xF];
  };
  for (const uint32_t plane : sums.planes) hex(plane, 8);
  hex(sums.dac, 8);
  hex(static_cast<uint32_t>(sums.start[0] << 8 | sums.start[1]), 4);
  line[at++] = '\r';
  line[at] = '\n';
}

}  // namespace dump_layout
