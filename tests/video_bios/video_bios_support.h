// What the video BIOS tests share: INT 10h calls with a register record, and reading the
// VGA's registers back through the ports as a program would.
#pragma once

#include <cstdint>

#include "machine_fixture.h"
#include "platform/pc/vga/ports.h"
#include "platform/platform.h"

namespace kaax_test {

using namespace pc::vga::ports;

inline platform::Registers Int10(platform::Registers regs) {
  platform::Interrupt(0x10, regs);
  return regs;
}
// A register record with the given AX to DX and every other field 0.
inline platform::Registers Regs(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  platform::Registers regs{};
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  return regs;
}
inline platform::Registers Int10Ax(uint16_t ax) { return Int10(Regs(ax)); }

inline uint8_t ReadRegister(uint16_t index_port, uint8_t index) {
  platform::OutPort(index_port, index);
  return platform::InPort(static_cast<uint16_t>(index_port + 1));
}

// The attribute controller is read at 3C1h after its index went to 3C0h; the 3DAh read first
// puts its flip-flop at the index, and bit 5 of the index keeps the screen on.
inline uint8_t ReadAttribute(uint8_t index) {
  platform::InPort(InputStatus1ColourPort);
  platform::OutPort(AttributeIndexPort, static_cast<uint8_t>(index | 0x20));
  return platform::InPort(AttributeReadPort);
}

// A text cell of page 0 at B800h: character in the low byte, attribute in the high.
inline uint16_t TextCell(int row, int column) {
  return platform::PeekWord(0xB800, static_cast<uint16_t>((row * 80 + column) * 2));
}

}  // namespace kaax_test
