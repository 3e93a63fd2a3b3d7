// BLITCOST.COM: the instructions that one latch copy of a bob's rectangle (9 x 20 groups, plain
// and masked) costs in the DOS build, counted by single-stepping it; written to BLITCOST.TXT as
// "plain N" and "masked N" lines. bench/dos_figures.sh runs it in DOSBox.
#include "display/display.h"
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"

extern "C" {
void StepCountInstall();
void StepCountRemove();
void StepCountOn();
void StepCountOff();
extern uint32_t StepCount;
}

namespace {

constexpr char ResultName[] = "BLITCOST.TXT";
constexpr uint16_t BobWidth = 36;  // 9 groups
constexpr uint16_t BobHeight = 20;
uint8_t Mask[(BobWidth / 4 * BobHeight + 1) / 2];

void Nothing(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
             const uint8_t*) {}

// Through a volatile pointer, as the bobs call it: no inlining, no constant arguments.
using BlitFunction = void (*)(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                              uint16_t, const uint8_t*);
BlitFunction volatile Measured = nullptr;

uint32_t Count(BlitFunction function, uint16_t srcPage, uint16_t dstPage, const uint8_t* mask) {
  Measured = function;
  StepCountOn();
  Measured(srcPage, 100, 0, dstPage, 160, 50, BobWidth, BobHeight, mask);
  StepCountOff();
  return StepCount;
}

void WriteLine(uint16_t handle, const char* name, uint32_t instructions) {
  real_pc::TextBuffer<32> line;
  line.Append(name);
  line.Append(" ");
  line.AppendNumber(instructions);
  line.Append("\r\n");
  platform::Registers regs = real_pc::DosRegisters(real_pc::WriteFile);
  regs.bx = handle;
  regs.cx = line.length;
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(line.text));
  real_pc::CallDos(regs);
}

}  // namespace

void IntroMain() {
  for (uint16_t i = 0; i < sizeof Mask; ++i) Mask[i] = static_cast<uint8_t>(i * 37);
  InitUnchained();
  StepCountInstall();
  const uint32_t overhead = Count(Nothing, 3, 0, nullptr);
  const uint32_t plain = Count(Blit, 3, 0, nullptr) - overhead;
  const uint32_t masked = Count(Blit, 2, 0, Mask) - overhead;
  StepCountRemove();
  platform::TextMode(TextMode80x25);

  platform::Registers regs = real_pc::DosRegisters(real_pc::CreateFile);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(ResultName));
  real_pc::CallDos(regs);
  const uint16_t handle = regs.ax;
  WriteLine(handle, "plain", plain);
  WriteLine(handle, "masked", masked);
  regs = real_pc::DosRegisters(real_pc::CloseFile);
  regs.bx = handle;
  real_pc::CallDos(regs);
  platform::Exit(0);
}
