// The output files on DOS of the check variant (the dump, the pass sums, the timing figures) and
// of the test programs: each a file that DOS creates on the current drive.

#include "platform/real_pc/check.h"
#include "platform/real_pc/real_pc.h"

namespace {

constexpr uint8_t ErrorDiskWrite = 101;  // DOS wrote fewer bytes than asked: the disk is full

}  // namespace

namespace check {

int16_t TryCreate(const char* name) {
  platform::Registers regs = real_pc::DosRegisters(real_pc::CreateFile);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
  platform::Interrupt(real_pc::DosServices, regs);
  return (regs.flags & platform::CarryFlag) ? -1 : static_cast<int16_t>(regs.ax);
}

int16_t Create(const char* name) {
  platform::Registers regs = real_pc::DosRegisters(real_pc::CreateFile);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name));
  real_pc::CallDos(regs);
  return static_cast<int16_t>(regs.ax);
}

void Write(int16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  platform::Registers regs = real_pc::DosRegisters(real_pc::WriteFile);
  regs.bx = static_cast<uint16_t>(handle);
  regs.cx = count;
  regs.ds = segment;
  regs.dx = offset;
  real_pc::CallDos(regs);
  if (regs.ax != count) platform::RunTimeError(ErrorDiskWrite);
}

void Close(int16_t handle) {
  platform::Registers regs = real_pc::DosRegisters(real_pc::CloseFile);
  regs.bx = static_cast<uint16_t>(handle);
  real_pc::CallDos(regs);
}

}  // namespace check
