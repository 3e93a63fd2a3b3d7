// Placeholder video BIOS: enough for the machine to build.
#include "platform/pc/video_bios.h"

#include "platform/pc/machine.h"

namespace pc {
VideoBios::VideoBios(Machine& machine, CardKind card) : machine_(machine), card_(card) {}
void VideoBios::PowerOn() {}
void VideoBios::Handle(platform::Registers&) {}
void VideoBios::SetMode(uint8_t) {}
void VideoBios::SetCursor(uint8_t, uint8_t) {}
void VideoBios::Teletype(uint8_t) {}
uint8_t VideoBios::mode() const { return 3; }
}  // namespace pc
