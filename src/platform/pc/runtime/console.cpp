// The run-time's text console and key services, built on the video BIOS (INT 10h) and the
// keyboard BIOS (INT 16h) as a DOS program's run-time builds them; no DOS redirection.
#include <algorithm>
#include <ostream>
#include <string>

#include "platform/pc/bios_data.h"
#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"
#include "platform/pc/runtime/dos.h"
#include "platform/pc/video_bios.h"

namespace pc {

namespace {

constexpr uint8_t ScrollUp = 0x06;         // AH: AL lines (0 = blank), BH attribute, CX..DX window
constexpr uint8_t ReadKeyFunction = 0x00;  // AH: wait for a key, AH = scan code, AL = character
constexpr uint8_t KeyStatusFunction = 0x01;  // AH: ZF clear when a key waits

constexpr uint16_t MaximumColumns = 256;    // the scroll window's corners are bytes
constexpr uint8_t LightGreyOnBlack = 0x07;  // DOS's own text attribute

constexpr uint8_t Bell = 0x07;
constexpr uint8_t Backspace = 0x08;

// The teletype obeys these instead of showing a glyph, so the echo leaves them out too.
bool TeletypeControl(uint8_t c) {
  return c == Bell || c == Backspace || c == LineFeed || c == CarriageReturn;
}

}  // namespace

void Dos::ClearScreen() {
  // The whole screen as the BIOS data area gives its size.
  const uint16_t columns = DataWord(machine_, bios_data::Columns);
  const uint8_t right = static_cast<uint8_t>(std::clamp<uint16_t>(columns, 1, MaximumColumns) - 1);
  const uint8_t bottom = DataByte(machine_, bios_data::LastRow);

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
  std::string shown;
  for (char c : text) {
    const auto code = static_cast<uint8_t>(c);
    machine_.video_bios.Teletype(code);
    if (!TeletypeControl(code)) shown += c;
  }
  machine_.video_bios.Teletype(CarriageReturn);
  machine_.video_bios.Teletype(LineFeed);
  if (std::ostream* out = machine_.options().console_echo)
    *out << Cp437ToUtf8(shown) << '\n' << std::flush;
}

// A text mode the video BIOS sets passes through; any other number, and a text mode the
// BIOS does not know, gives 80x25 colour text, so this service never leaves graphics on.
void Dos::TextMode(uint8_t mode) {
  if (IsTextMode(mode)) {
    machine_.video_bios.SetMode(mode);
    if (machine_.video_bios.mode() == mode) return;
  }
  machine_.video_bios.SetMode(ColourTextMode);
}

bool Dos::KeyAvailable() {
  for (const auto& observer : key_test_observers_) observer();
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
