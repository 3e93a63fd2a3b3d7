// Register set-ups the VGA tests start from, written through the ports as a program would:
// planar memory at A000h, the 449-line timing of the 70 Hz modes, and unchained graphics.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace kaax_test {

inline void WriteIndexed(uint16_t index_port, uint8_t index, uint8_t value) {
  platform::OutPortWord(index_port, static_cast<uint16_t>(index | (value << 8)));
}

inline uint8_t ReadIndexed(uint16_t index_port, uint8_t index) {
  platform::OutPort(index_port, index);
  return platform::InPort(static_cast<uint16_t>(index_port + 1));
}

// The CRTC's timing registers open for writing (mode sets leave them protected).
inline void UnprotectCrtc() { WriteIndexed(0x3D4, 0x11, 0x0E); }

// Unchained planes behind a 64 KiB window at A000h, write mode 0, read mode 0, all planes on.
inline void SetPlanarMemory() {
  platform::OutPort(0x3C2, 0x63);   // colour I/O, RAM on, 25 MHz dot clock
  WriteIndexed(0x3C4, 0x04, 0x06);  // memory mode: extended, odd/even off, no chain 4
  WriteIndexed(0x3C4, 0x02, 0x0F);  // map mask: all planes
  WriteIndexed(0x3CE, 0x05, 0x40);  // graphics mode: 256-colour shifting, modes 0
  WriteIndexed(0x3CE, 0x06, 0x05);  // misc: graphics, memory map 1 (A000h, 64 KiB)
  WriteIndexed(0x3CE, 0x08, 0xFF);  // bit mask: all bits
}

// 800 dots a line at 25.175 MHz and 449 lines: display 0-399, retrace 412-413.
inline void SetSeventyHertzTiming() {
  platform::OutPort(0x3C2, 0x63);   // 25.175 MHz dot clock, colour I/O
  WriteIndexed(0x3C4, 0x01, 0x01);  // clocking: 8-dot characters, screen on
  WriteIndexed(0x3D4, 0x11, 0x0E);  // retrace end 0Eh, unprotected
  WriteIndexed(0x3D4, 0x00, 0x5F);  // horizontal total: 100 character clocks
  WriteIndexed(0x3D4, 0x06, 0xBF);  // vertical total low
  WriteIndexed(0x3D4, 0x07, 0x1F);  // overflow: bit 8 of total, display end, retrace start
  WriteIndexed(0x3D4, 0x10, 0x9C);  // retrace start 19Ch = 412
  WriteIndexed(0x3D4, 0x12, 0x8F);  // display end 18Fh = 399
}

// 320x200 of 256 colours from unchained planes, 80 bytes a row, each row two scan lines, with
// the palette registers passing colours through as they are.
inline void SetUnchainedGraphics() {
  SetPlanarMemory();
  SetSeventyHertzTiming();
  WriteIndexed(0x3D4, 0x01, 0x4F);  // 80 character clocks of display
  WriteIndexed(0x3D4, 0x09, 0x41);  // two scan lines per row: 200 rows
  WriteIndexed(0x3D4, 0x13, 0x28);  // 80 bytes per row
  WriteIndexed(0x3D4, 0x14, 0x00);
  WriteIndexed(0x3D4, 0x17, 0xE3);  // byte addressing
  platform::InPort(0x3DA);
  for (uint8_t i = 0; i < 16; ++i) {
    platform::OutPort(0x3C0, i);
    platform::OutPort(0x3C0, i);  // identity palette registers
  }
  platform::OutPort(0x3C0, 0x10);
  platform::OutPort(0x3C0, 0x41);  // graphics, 8-bit colour
  platform::OutPort(0x3C0, 0x20);  // palette address source: display on
}

}  // namespace kaax_test
