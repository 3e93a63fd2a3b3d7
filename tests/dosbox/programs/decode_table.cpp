// DECODE.COM: the scroller decoder's value for every code 0..255 under every key character
// 0..255, as the DOS build computes it, written to DECODE.TAB as 65536 little-endian words,
// key by key. The host's test computes the same table and compares.
#include "platform/real_pc/real_pc.h"
#include "scroller/scroller.h"

namespace {
constexpr char TableName[] = "DECODE.TAB";
int16_t Row[256];
}  // namespace

void IntroMain() {
  platform::Registers regs = real_pc::DosRegisters(real_pc::CreateFile);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(TableName));
  real_pc::CallDos(regs);
  const uint16_t handle = regs.ax;
  for (uint16_t key = 0; key < 256; ++key) {
    for (uint16_t code = 0; code < 256; ++code) {
      LineKey = static_cast<int16_t>(key - KeyBias);
      int16_t v = static_cast<int16_t>(code);
      DecodeValue(v);
      Row[code] = v;
    }
    regs = real_pc::DosRegisters(real_pc::WriteFile);
    regs.bx = handle;
    regs.cx = sizeof Row;
    regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(Row));
    real_pc::CallDos(regs);
  }
  regs = real_pc::DosRegisters(real_pc::CloseFile);
  regs.bx = handle;
  real_pc::CallDos(regs);
  platform::Exit(0);
}
