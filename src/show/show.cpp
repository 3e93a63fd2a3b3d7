// The show as the main program calls it, and the VGA check that comes before everything.
#include "show/show.h"

#include "display/display.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t ReadDisplayCombination = 0x1A00;  // AX; a VGA BIOS answers AL = 1Ah
constexpr uint8_t FunctionSupported = 0x1A;

}  // namespace

// Only AL is looked at: a BIOS without the service leaves AX as it was, so AL stays 00h.
bool VgaPresent() {
  platform::Registers regs{};
  regs.ax = ReadDisplayCombination;
  platform::Interrupt(VideoBios, regs);
  return regs.al() == FunctionSupported;
}

void RunShow() {
  PrepareShow();
  FrameLoop();
}
