// The BIOS data area at segment 0040h as the firmware and the run-time reach it: a byte, or a
// word low byte first, at an offset of the area (the offsets are in video_bios.h, keyboard.h).
#pragma once

#include <cstdint>

#include "platform/pc/machine.h"
#include "platform/pc/memory.h"

namespace pc {

inline uint8_t DataByte(Machine& machine, uint16_t offset) {
  return machine.ReadByte(BiosDataSegment, offset);
}
inline uint16_t DataWord(Machine& machine, uint16_t offset) {
  return machine.ReadWord(BiosDataSegment, offset);
}
inline void SetDataByte(Machine& machine, uint16_t offset, uint8_t value) {
  machine.WriteByte(BiosDataSegment, offset, value);
}
inline void SetDataWord(Machine& machine, uint16_t offset, uint16_t value) {
  machine.WriteWord(BiosDataSegment, offset, value);
}

}  // namespace pc
