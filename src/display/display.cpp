// The unchained layout: mode set and unchaining, pixel access on the draw page, page flips,
// the two retrace waits and the video BIOS calls for colour registers and screen blanking.
#include "display/display.h"

#include "platform/platform.h"

uint16_t DrawBase = VideoSegment;

namespace {

// Index, read the data port, write the changed value back: every other bit survives.
void ChangeRegister(uint16_t indexPort, uint8_t index, uint8_t clearBits, uint8_t setBits) {
  const uint16_t dataPort = static_cast<uint16_t>(indexPort + 1);
  platform::OutPort(indexPort, index);
  const uint8_t value = platform::InPort(dataPort);
  platform::OutPort(dataPort, static_cast<uint8_t>((value & ~clearBits) | setBits));
}

void WaitWhileRetrace() {
  while (platform::InPort(InputStatus) & VerticalRetrace) {}
}

void WaitUntilRetrace() {
  while (!(platform::InPort(InputStatus) & VerticalRetrace)) {}
}

void CallVideoBios(platform::Registers& regs) { platform::Interrupt(VideoBios, regs); }

}  // namespace

// The BIOS leaves mode 13h with all planes in the Map Mask, start 0 and panning 0; the three
// changes below take chain 4 and odd/even out of the CPU's path, the two CRTC ones out of the
// display's, so both address a plane byte by byte.
void InitUnchained() {
  platform::Registers regs{};
  regs.ax = SetMode13h;
  CallVideoBios(regs);

  ChangeRegister(GraphicsIndex, GraphicsMode, HostOddEven, 0);
  ChangeRegister(GraphicsIndex, Miscellaneous, ChainOddEven, 0);
  ChangeRegister(SequencerIndex, MemoryMode, Chain4, OddEvenDisable);

  DrawBase = VideoSegment;
  // Map Mask is still 0Fh from the mode set: every word clears two bytes of all four planes.
  uint16_t offset = 0;
  do {
    platform::PokeWord(VideoSegment, offset, 0);
    offset = static_cast<uint16_t>(offset + 2);
  } while (offset != 0);

  ChangeRegister(CrtcIndex, UnderlineLocation, DoubleWordMode, 0);
  ChangeRegister(CrtcIndex, ModeControl, 0, ByteMode);
}

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
  WriteRegister(SequencerIndex, MapMask, static_cast<uint8_t>(1u << (x & 3)));
  platform::PokeByte(DrawBase, PixelOffset(static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
                     colour);
}

uint8_t GetPixel(int16_t x, int16_t y) {
  WriteRegister(GraphicsIndex, ReadMapSelect, static_cast<uint8_t>(x & 3));
  return platform::PeekByte(DrawBase,
                            PixelOffset(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
}

// Only the high byte of DrawBase changes; its low byte stays 00h from InitUnchained.
void SetDrawPage(uint16_t page) {
  const uint8_t high = static_cast<uint8_t>(static_cast<uint8_t>(page * 4) | (VideoSegment >> 8));
  DrawBase = static_cast<uint16_t>((DrawBase & 0x00FF) | (high << 8));
}

// The low start byte is left as the last scroll wrote it, 00h whenever the show flips pages.
void ShowPage(uint16_t page) {
  WriteRegister(CrtcIndex, StartAddressHigh, static_cast<uint8_t>(page * StartHighPerPage));
  WaitWhileRetrace();
  WaitUntilRetrace();
}

void WaitRetraceStart() {
  WaitWhileRetrace();
  WaitUntilRetrace();
}

void WaitRetraceEnd() {
  WaitUntilRetrace();
  WaitWhileRetrace();
}

// BX goes whole: 256 names register 0, since the BIOS reads only BL.
void SetColour(uint16_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::Registers regs{};
  regs.ax = SetOneColour;
  regs.bx = index;
  regs.set_dh(red);
  regs.set_ch(green);
  regs.set_cl(blue);
  CallVideoBios(regs);
}

// The BIOS reads the table through ES:DX, so it must have a real-mode address: on the host only
// memory inside the emulated PC has one (heap blocks from platform::Allocate); any other
// table ends the program with run-time error 204.
void SetPaletteBlock(uint16_t first, uint16_t count, const uint8_t* table) {
  const platform::FarPtr address = platform::FarAddressOf(table);
  platform::Registers regs{};
  regs.ax = SetColourBlock;
  regs.bx = first;
  regs.cx = count;
  regs.es = address.segment;
  regs.dx = address.offset;
  CallVideoBios(regs);
}

void ScreenOff() {
  platform::Registers regs{};
  regs.ax = RefreshOff;
  regs.bx = RefreshControl;
  CallVideoBios(regs);
}

void ScreenOn() {
  platform::Registers regs{};
  regs.ax = RefreshOn;
  regs.bx = RefreshControl;
  CallVideoBios(regs);
}
