// The run-time's text console and key services, built on the video BIOS (INT 10h) and the
// keyboard BIOS (INT 16h) as a DOS program's run-time builds them; no DOS redirection.
#include <ostream>
#include <string>

#include "platform/pc/dos/dos.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"

namespace pc {

namespace {

constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint8_t ScrollUp = 0x06;          // AH: AL lines (0 = blank), BH attribute, CX..DX window
constexpr uint8_t KeyboardInterrupt = 0x16;
constexpr uint8_t ReadKeyFunction = 0x00;   // AH: wait for a key, AH = scan code, AL = character
constexpr uint8_t KeyStatusFunction = 0x01; // AH: ZF clear when a key waits

constexpr uint16_t BiosColumnsOffset = 0x4A;   // word: characters per row
constexpr uint16_t BiosLastRowOffset = 0x84;   // byte: rows - 1
constexpr uint8_t DefaultColumns = 80;
constexpr uint8_t DefaultRows = 25;
constexpr uint8_t LightGreyOnBlack = 0x07;     // DOS's own text attribute

constexpr uint8_t Bell = 0x07;
constexpr uint8_t Backspace = 0x08;


// The teletype obeys these instead of showing a glyph, so the echo leaves them out too.
bool TeletypeControl(uint8_t c) {
  return c == Bell || c == Backspace || c == LineFeed || c == CarriageReturn;
}

std::string Cp437ToUtf8(uint8_t code) {
  return code >= 0x20 && code < 0x7F ? std::string(1, static_cast<char>(code)) : std::string("?");
}

}  // namespace

void Dos::ClearScreen() {
  const uint16_t columns = static_cast<uint16_t>(
      machine_.ReadByte(BiosDataSegment, BiosColumnsOffset) |
      machine_.ReadByte(BiosDataSegment, BiosColumnsOffset + 1) << 8);
  const uint8_t last_row = machine_.ReadByte(BiosDataSegment, BiosLastRowOffset);
  const uint8_t right = static_cast<uint8_t>((columns == 0 || columns > 0x100 ? DefaultColumns : columns) - 1);
  const uint8_t bottom = last_row == 0 ? DefaultRows - 1 : last_row;

  platform::Registers regs{};
  regs.set_ah(ScrollUp);
  regs.set_al(0);
  regs.set_bh(LightGreyOnBlack);
  regs.cx = 0x0000;
  regs.set_dh(bottom);
  regs.set_dl(right);
  machine_.Interrupt(VideoInterrupt, regs);
  machine_.video_bios.SetCursor(0, 0);
}

void Dos::WriteLine(std::string_view text) {
  std::string echo;
  for (char c : text) {
    const auto code = static_cast<uint8_t>(c);
    machine_.video_bios.Teletype(code);
    if (!TeletypeControl(code)) echo += Cp437ToUtf8(code);
  }
  machine_.video_bios.Teletype(CarriageReturn);
  machine_.video_bios.Teletype(LineFeed);
  if (std::ostream* out = machine_.options().console_echo) *out << echo << '\n' << std::flush;
}

// Modes the video BIOS knows as text modes pass through; any other number gives 80x25
// colour text, so this service never leaves the screen in graphics.
void Dos::TextMode(uint8_t mode) {
  machine_.video_bios.SetMode(IsTextMode(mode) ? mode : ColourTextMode);
}

bool Dos::KeyAvailable() {
  if (pending_scan_code_ != 0) return true;
  platform::Registers regs{};
  regs.set_ah(KeyStatusFunction);
  machine_.Interrupt(KeyboardInterrupt, regs);
  return (regs.flags & platform::ZeroFlag) == 0;
}

uint8_t Dos::ReadKey() {
  if (pending_scan_code_ != 0) {
    const uint8_t scan_code = pending_scan_code_;
    pending_scan_code_ = 0;
    return scan_code;
  }
  platform::Registers regs{};
  regs.set_ah(ReadKeyFunction);
  machine_.Interrupt(KeyboardInterrupt, regs);
  if (regs.al() == 0) pending_scan_code_ = regs.ah();
  return regs.al();
}

}  // namespace pc
