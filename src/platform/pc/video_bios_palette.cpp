// The video BIOS's colour-register services (AH=10h): one DAC register or a block of them set
// from the caller's registers or memory, and read back the same ways.
#include "platform/pc/video_bios.h"

#include "platform/pc/machine.h"

namespace pc {

namespace {

namespace palette {  // AL of AH=10h
constexpr uint8_t SetOne = 0x10;
constexpr uint8_t SetBlock = 0x12;
constexpr uint8_t GetOne = 0x15;
constexpr uint8_t GetBlock = 0x17;
}  // namespace palette

}  // namespace

// The DAC through its ports, as the BIOS reaches it: the register is named by BL only.
void VideoBios::HandlePalette(platform::Registers& regs) {
  vga::Vga& vga = machine_.vga;
  const uint32_t block_bytes = static_cast<uint32_t>(regs.cx) * 3;
  switch (regs.al()) {
    case palette::SetOne:
      vga.WritePort(vga::DacWriteIndexPort, regs.bl());
      vga.WritePort(vga::DacDataPort, regs.dh());
      vga.WritePort(vga::DacDataPort, regs.ch());
      vga.WritePort(vga::DacDataPort, regs.cl());
      break;
    case palette::SetBlock:
      vga.WritePort(vga::DacWriteIndexPort, regs.bl());
      for (uint32_t i = 0; i < block_bytes; ++i) {
        vga.WritePort(vga::DacDataPort,
                      machine_.ReadByte(regs.es, static_cast<uint16_t>(regs.dx + i)));
      }
      break;
    case palette::GetOne:
      vga.WritePort(vga::DacReadIndexPort, regs.bl());
      regs.set_dh(vga.ReadPort(vga::DacDataPort));
      regs.set_ch(vga.ReadPort(vga::DacDataPort));
      regs.set_cl(vga.ReadPort(vga::DacDataPort));
      break;
    case palette::GetBlock:
      vga.WritePort(vga::DacReadIndexPort, regs.bl());
      for (uint32_t i = 0; i < block_bytes; ++i) {
        machine_.WriteByte(regs.es, static_cast<uint16_t>(regs.dx + i),
                           vga.ReadPort(vga::DacDataPort));
      }
      break;
    default: NoteUnserved({{"AX", regs.ax}}); break;
  }
}

}  // namespace pc
