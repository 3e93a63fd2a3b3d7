// The system beneath the run-time in a .COM: DOS's handle calls for the files, its clock for
// the seed, and its end of a program with an exit code.
#include "platform/real_pc/real_pc.h"

namespace real_pc {

uint16_t SystemOpen(const char* name, uint8_t access, int16_t& handle) {
  platform::Registers regs = DosRegisters(OpenFile);
  regs.set_al(access);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
  // Not through CallDos, which would end the program on carry: a failed open is an answer for the
  // caller, and `handle` then keeps its old value.
  platform::Interrupt(DosServices, regs);
  if (regs.flags & platform::CarryFlag) return regs.ax;
  handle = static_cast<int16_t>(regs.ax);
  return platform::IoOk;
}

uint16_t SystemRead(int16_t handle, void* buffer, uint16_t count) {
  platform::Registers regs = DosRegisters(ReadFile);
  regs.bx = static_cast<uint16_t>(handle);
  regs.cx = count;
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
  CallDos(regs);
  // An error has already ended the program in CallDos, so AX is a byte count here, 0 at the end of
  // the file.
  return regs.ax;
}

uint32_t SystemMovePointer(int16_t handle, uint8_t origin, uint32_t offset) {
  platform::Registers regs = DosRegisters(MoveFilePointer);
  regs.set_al(origin);
  regs.bx = static_cast<uint16_t>(handle);
  // The offset goes in two halves: 0x00012345 becomes CX = 0x0001 and DX = 0x2345.
  regs.cx = static_cast<uint16_t>(offset >> 16);
  regs.dx = static_cast<uint16_t>(offset);
  CallDos(regs);
  return static_cast<uint32_t>(regs.dx) << 16 | regs.ax;
}

void SystemClose(int16_t handle) {
  platform::Registers regs = DosRegisters(CloseFile);
  regs.bx = static_cast<uint16_t>(handle);
  CallDos(regs);
}

uint32_t SystemTimeOfDay() {
  platform::Registers regs = DosRegisters(GetTime);
  platform::Interrupt(DosServices, regs);
  // At 13:45:30.50 CX is 0x0D2D and DX 0x1E32, which gives 0x0D2D1E32.
  return static_cast<uint32_t>(regs.cx) << 16 | regs.dx;
}

void SystemEnd(uint8_t code) {
  platform::Registers regs = DosRegisters(EndProgram);
  regs.set_al(code);
  platform::Interrupt(DosServices, regs);
  // DOS does not come back from EndProgram; the loop keeps the declaration's [[noreturn]] true for
  // the compiler.
  for (;;) {}
}

}  // namespace real_pc
