// The DOS benchmark programs' result files: made anew, written a text at a time and closed
// through DOS's own calls, as the programs run before their results are read on the host.
#pragma once

#include <cstdint>

#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"

namespace bench_dos {

inline uint16_t CreateResultFile(const char* name) {
  platform::Registers regs = real_pc::DosRegisters(real_pc::CreateFile);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
  real_pc::CallDos(regs);
  return regs.ax;
}

inline void WriteResultText(uint16_t handle, const char* text, uint16_t length) {
  platform::Registers regs = real_pc::DosRegisters(real_pc::WriteFile);
  regs.bx = handle;
  regs.cx = length;
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text));
  real_pc::CallDos(regs);
}

template <uint16_t Capacity>
void WriteResultText(uint16_t handle, const real_pc::TextBuffer<Capacity>& text) {
  WriteResultText(handle, text.text, text.length);
}

inline void CloseResultFile(uint16_t handle) {
  platform::Registers regs = real_pc::DosRegisters(real_pc::CloseFile);
  regs.bx = handle;
  real_pc::CallDos(regs);
}

}  // namespace bench_dos
