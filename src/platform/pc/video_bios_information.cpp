// The video BIOS's information and control services: the ROM fonts' pointers (AX=1130h),
// refresh control (AH=12h BL=36h) and the display-combination code (AX=1A00h).
#include "platform/pc/video_bios.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/machine.h"
#include "platform/pc/video_rom.h"

namespace pc {

namespace {

constexpr uint8_t FontInformation = 0x30;  // AL of AH=11h
constexpr uint8_t FontRom8x8 = 0x03;       // BH of AX=1130h
constexpr uint8_t FontRom8x16 = 0x06;
constexpr uint8_t RefreshControl = 0x36;  // BL of AH=12h
constexpr uint8_t RefreshOn = 0x00, RefreshOff = 0x01;
constexpr uint8_t AlternateSelectDone = 0x12;     // AL on return: the call is supported
constexpr uint8_t ScreenOffBit = 0x20;            // sequencer clocking mode bit 5
constexpr uint8_t ReadDisplayCombination = 0x00;  // AL of AH=1Ah
constexpr uint8_t DisplayCombinationDone = 0x1A;
constexpr uint8_t VgaAnalogColour = 0x08;  // BL: active display; BH: no inactive one

}  // namespace

// ES:BP at the font in the ROM, CX the current mode's character height, DL its last row.
void VideoBios::HandleFontInformation(platform::Registers& regs) {
  if (regs.al() != FontInformation) return NoteUnserved({{"AX", regs.ax}});
  uint16_t offset = 0;
  switch (regs.bh()) {
    case FontRom8x8: offset = VideoRomFont8x8Offset; break;
    case FontRom8x16: offset = VideoRomFont8x16Offset; break;
    default: return NoteUnserved({{"AX", regs.ax}, {"BH", regs.bh()}});
  }
  regs.es = VideoRomSegment;
  regs.bp = offset;
  regs.cx = DataWord(machine_, bios_data::CharacterHeight);
  regs.set_dl(DataByte(machine_, bios_data::LastRow));
}

// Refresh off or on through the sequencer's screen-off bit; memory, the other registers and
// the display's timing are not touched.
void VideoBios::HandleRefreshControl(platform::Registers& regs) {
  if (regs.bl() != RefreshControl) return NoteUnserved({{"AH", regs.ah()}, {"BL", regs.bl()}});
  if (regs.al() != RefreshOn && regs.al() != RefreshOff) {
    return NoteUnserved({{"AH", regs.ah()}, {"BL", regs.bl()}, {"AL", regs.al()}});
  }
  vga::Vga& vga = machine_.vga;
  vga.WritePort(vga::SequencerIndexPort, vga::seq::ClockingMode);
  const uint8_t clocking = vga.ReadPort(vga::SequencerDataPort);
  vga.WritePort(vga::SequencerDataPort,
                static_cast<uint8_t>(regs.al() == RefreshOff ? (clocking | ScreenOffBit)
                                                             : (clocking & ~ScreenOffBit)));
  regs.set_al(AlternateSelectDone);
}

// An EGA has no such call, and says nothing of it: that is the card modelled, not a gap.
void VideoBios::HandleDisplayCombination(platform::Registers& regs) {
  if (card_ != CardKind::Vga) return;
  if (regs.al() != ReadDisplayCombination) return NoteUnserved({{"AX", regs.ax}});
  regs.set_al(DisplayCombinationDone);
  regs.set_bl(VgaAnalogColour);
  regs.set_bh(0x00);
}

}  // namespace pc
