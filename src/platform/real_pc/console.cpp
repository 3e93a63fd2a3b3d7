// The run-time's text console and keys on the PC's own BIOS: the teletype, scroll and cursor
// calls of INT 10h and the key calls of INT 16h; nothing goes through DOS, so no redirection.
#include "platform/real_pc/real_pc.h"

namespace {

constexpr uint16_t BiosColumns = 0x004A;    // word in the BIOS data area: columns on screen
constexpr uint16_t BiosLastRow = 0x0084;    // byte: rows on screen - 1
constexpr uint8_t LightGreyOnBlack = 0x07;  // DOS's own text attribute
constexpr uint16_t MaximumColumns = 256;    // the scroll window's corners are bytes
constexpr char LineBreak[] = "\r\n";

uint8_t PendingScanCode = 0;  // the second half of an extended key, 0 when none

constexpr uint8_t ColourText = 0x03;      // the last of the colour text modes 0-3
constexpr uint8_t MonochromeText = 0x07;  // the monochrome adapter's text mode
bool IsTextMode(uint8_t mode) { return mode <= ColourText || mode == MonochromeText; }

}  // namespace

namespace platform {

// The whole screen as the BIOS data area gives its size, blanked in DOS's colours.
void ClearScreen() {
  uint16_t columns = PeekWord(real_pc::BiosDataSegment, BiosColumns);
  if (columns == 0) columns = 1;
  if (columns > MaximumColumns) columns = MaximumColumns;
  Registers regs{};
  regs.set_ah(real_pc::ScrollUpWindow);
  regs.set_al(0);
  regs.set_bh(LightGreyOnBlack);
  regs.cx = 0x0000;
  regs.set_dh(PeekByte(real_pc::BiosDataSegment, BiosLastRow));
  regs.set_dl(static_cast<uint8_t>(columns - 1));
  Interrupt(real_pc::VideoBios, regs);

  regs = Registers{};
  regs.set_ah(real_pc::SetCursor);
  Interrupt(real_pc::VideoBios, regs);
}

void WriteLine(const char* text, uint8_t length) {
  real_pc::Teletype(text, length);
  real_pc::Teletype(LineBreak, sizeof LineBreak - 1);
}

}  // namespace platform

namespace real_pc {

void ReadableConsole() {
  platform::Registers regs{};
  regs.set_ah(GetVideoMode);
  platform::Interrupt(VideoBios, regs);
  const uint8_t mode = static_cast<uint8_t>(regs.al() & 0x7F);  // bit 7: memory kept by the set
  if (IsTextMode(mode)) return;
  regs = platform::Registers{};
  regs.set_ah(SetVideoMode);
  regs.set_al(mode);
  platform::Interrupt(VideoBios, regs);
}

}  // namespace real_pc

namespace platform {

// A text mode passes as it is; anything else gives 80x25 colour text, so this never leaves
// graphics on.
void TextMode(uint8_t mode) {
  Registers regs{};
  regs.set_ah(real_pc::SetVideoMode);
  regs.set_al(IsTextMode(mode) ? mode : ColourText);
  Interrupt(real_pc::VideoBios, regs);
}

bool KeyAvailable() {
  real_pc::CheckKeyTest();
  if (PendingScanCode != 0) return true;
  Registers regs{};
  regs.set_ah(real_pc::KeyStatus);
  Interrupt(real_pc::KeyboardBios, regs);
  return (regs.flags & ZeroFlag) == 0;
}

char ReadKey() {
  if (PendingScanCode != 0) {
    const uint8_t scan_code = PendingScanCode;
    PendingScanCode = 0;
    return static_cast<char>(scan_code);
  }
  Registers regs{};
  regs.set_ah(real_pc::ReadKeyFunction);
  Interrupt(real_pc::KeyboardBios, regs);
  if (regs.al() == 0) PendingScanCode = regs.ah();
  return static_cast<char>(regs.al());
}

}  // namespace platform
