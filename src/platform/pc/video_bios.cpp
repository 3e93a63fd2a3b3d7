// The video BIOS's entry: INT 10h with the caller's registers, dispatched by AH to the mode,
// text, palette and information services of the video_bios_*.cpp files.
#include "platform/pc/video_bios.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/machine.h"

namespace pc {

namespace {

namespace service {  // AH
constexpr uint8_t SetMode = 0x00;
constexpr uint8_t SetCursorShape = 0x01;
constexpr uint8_t SetCursor = 0x02;
constexpr uint8_t GetCursor = 0x03;
constexpr uint8_t ScrollUp = 0x06;
constexpr uint8_t ScrollDown = 0x07;
constexpr uint8_t ReadCharacter = 0x08;
constexpr uint8_t WriteCharacters = 0x09;
constexpr uint8_t Teletype = 0x0E;
constexpr uint8_t GetMode = 0x0F;
constexpr uint8_t Palette = 0x10;
constexpr uint8_t Font = 0x11;
constexpr uint8_t AlternateSelect = 0x12;
constexpr uint8_t DisplayCombination = 0x1A;
}  // namespace service

// Keeps the page within 0-7, one for each cursor word in the data area: BH=09h becomes page 1.
// Unmasked, page 8 would address 50h + 16 = 60h, the cursor shape.
constexpr uint8_t PageBits = 0x07;  // BH of the services that name a page

}  // namespace

// Touches neither card nor memory; PowerOn loads the ROM image and sets the first mode, which
// fills the data area the services read. The machine is held by reference and must outlive this
// object.
VideoBios::VideoBios(Machine& machine, CardKind card) : machine_(machine), card_(card) {}

void VideoBios::Handle(platform::Registers& regs) {
  switch (regs.ah()) {
    case service::SetMode: SetMode(regs.al()); break;
    case service::SetCursorShape: SetCursorShape(regs.ch(), regs.cl()); break;
    case service::SetCursor: SetCursorOf(regs.bh() & PageBits, Cursor{regs.dh(), regs.dl()}); break;
    case service::GetCursor: ReportCursor(regs.bh() & PageBits, regs); break;
    case service::ScrollUp:
    case service::ScrollDown:
      // BH carries the fill attribute here, so the page comes from the data area instead.
      Scroll(DataByte(machine_, bios_data::ActivePage), regs.ah() == service::ScrollUp, regs.al(),
             regs.bh(), Cursor{regs.ch(), regs.cl()}, Cursor{regs.dh(), regs.dl()});
      break;
    // Replaces all of AX, service number included: an "A" in attribute 07h returns 0741h.
    case service::ReadCharacter: regs.ax = ReadCharacter(regs.bh() & PageBits); break;
    case service::WriteCharacters:
      WriteCharacters(regs.bh() & PageBits, regs.al(), regs.bl(), regs.cx);
      break;
    // BL counts only in graphics; in text the cell keeps its attribute.
    case service::Teletype: TeletypeOnPage(regs.bh() & PageBits, regs.al(), regs.bl()); break;
    case service::GetMode: ReportMode(regs); break;
    case service::Palette: HandlePalette(regs); break;
    case service::Font: HandleFontInformation(regs); break;
    case service::AlternateSelect: HandleRefreshControl(regs); break;
    case service::DisplayCombination: HandleDisplayCombination(regs); break;
    default: NoteUnserved({{"AH", regs.ah()}}); break;
  }
}

void VideoBios::NoteUnserved(std::initializer_list<FunctionRegister> registers) {
  // The pc:: is needed: unqualified, the name would find this member and not the namespace's
  // function.
  pc::NoteUnserved(machine_.unmodelled, VideoInterrupt, registers);
}

}  // namespace pc
