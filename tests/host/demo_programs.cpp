// The host tests' demonstration programs: retrace polling, an unchained 256-colour screen drawn
// plane by plane, and a text screen, each through the platform contract.
#include "demo_programs.h"

#include "platform/pc/vga/ports.h"
#include "platform/platform.h"

namespace demo {

using namespace pc::vga::ports;

namespace {

// Drives the PC's video hardware through ports, interrupts and memory writes so that tests can
// observe the outcome. The programs start with Begin, which clears the retrace count;
// frames_to_run and exit_code are only read here, so a caller sets them beforehand.
// WaitForRetraceStart is the common clock. Programs with an endless loop never return, so
// something outside must stop the run.
constexpr uint8_t VerticalRetrace = 0x08;
constexpr uint8_t MapMask = 0x02;
constexpr uint8_t MemoryMode = 0x04;  // bit 3: chain 4
constexpr uint8_t Chain4 = 0x08;
constexpr uint8_t OddEvenOff = 0x04;
constexpr uint8_t UnderlineLocation = 0x14;  // bit 6: double-word addressing
constexpr uint8_t DoubleWord = 0x40;
constexpr uint8_t ModeControl = 0x17;  // bit 6: byte addressing
constexpr uint8_t ByteMode = 0x40;
constexpr uint8_t VideoInterrupt = 0x10;
constexpr uint16_t GraphicsSegment = 0xA000;
constexpr uint16_t TextSegment = 0xB800;
constexpr int ScreenWidth = 320, ScreenHeight = 200, RowBytes = 80;

void Begin() {
  ran = true;
  retraces_seen = 0;
}

void SetMode(uint8_t mode) {
  platform::Registers regs{};
  regs.ax = mode;  // AH=00h: set video mode
  platform::Interrupt(VideoInterrupt, regs);
}

// Reads, changes and writes back, so the register's other bits keep their values. The data port is
// one above the index port, and a bit named in both clear and set ends up set.
void SetIndexedBits(uint16_t index_port, uint8_t index, uint8_t clear, uint8_t set) {
  platform::OutPort(index_port, index);
  const auto data_port = static_cast<uint16_t>(index_port + 1);
  platform::OutPort(data_port, static_cast<uint8_t>((platform::InPort(data_port) & ~clear) | set));
}

}  // namespace

void WaitForRetraceStart() {
  // Leaving a retrace already under way first keeps one retrace from being counted twice.
  while (platform::InPort(InputStatus1ColourPort) & VerticalRetrace) {}
  while (!(platform::InPort(InputStatus1ColourPort) & VerticalRetrace)) {}
  ++retraces_seen;
}

void WaitForRetraceEnd() {
  while (platform::InPort(InputStatus1ColourPort) & VerticalRetrace) {}
}

void ReturnAtOnce() { Begin(); }

void CountRetracesForever() {
  Begin();
  for (;;) WaitForRetraceStart();
}

void ReturnAfterFrames() {
  Begin();
  while (retraces_seen < frames_to_run) WaitForRetraceStart();
  WaitForRetraceEnd();
}

void ExitAfterFrames() {
  Begin();
  while (retraces_seen < frames_to_run) WaitForRetraceStart();
  platform::Exit(exit_code);
}

// The cast wraps modulo 256: pixel (100, 60) gives 100 + 180 = 280, stored as 24.
uint8_t PatternColour(int x, int y) { return static_cast<uint8_t>(x + 3 * y); }

void DrawNumberedFrames() {
  Begin();
  SetMode(0x13);
  // Unchained: plane = x mod 4, offset 80 * y + x / 4, scanned byte by byte.
  SetIndexedBits(SequencerIndexPort, MemoryMode, Chain4, OddEvenOff);
  SetIndexedBits(CrtcIndexColourPort, UnderlineLocation, DoubleWord, 0);
  SetIndexedBits(CrtcIndexColourPort, ModeControl, 0, ByteMode);
  for (int plane = 0; plane < 4; ++plane) {
    // The mask lets writes reach one plane only, so x starts at the plane number and steps by 4.
    // Pixel (5, 2) is written in plane 1 at offset 80 * 2 + 1 = 161.
    platform::OutPort(SequencerIndexPort, MapMask);
    platform::OutPort(SequencerDataPort, static_cast<uint8_t>(1 << plane));
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = plane; x < ScreenWidth; x += 4) {
        platform::PokeByte(GraphicsSegment, static_cast<uint16_t>(RowBytes * y + x / 4),
                           PatternColour(x, y));
      }
    }
  }
  // Red runs through all 64 levels four times; green and blue differ from it and each other.
  platform::OutPort(DacWriteIndexPort, 0);
  // The DAC moves to the next entry after three writes, so the index is set just once. Entry 200
  // gets red 8, green 50, blue 55.
  for (int entry = 0; entry < 256; ++entry) {
    platform::OutPort(DacDataPort, static_cast<uint8_t>(entry & 63));
    platform::OutPort(DacDataPort, static_cast<uint8_t>((entry >> 2) & 63));
    platform::OutPort(DacDataPort, static_cast<uint8_t>(63 - (entry & 63)));
  }
  platform::OutPort(SequencerIndexPort, MapMask);
  platform::OutPort(SequencerDataPort, 0x01);  // pixel (0, 0) is in plane 0
  for (;;) {
    WaitForRetraceStart();
    platform::PokeByte(GraphicsSegment, 0, static_cast<uint8_t>(retraces_seen));
  }
}

void WriteConsoleLines() {
  Begin();
  constexpr char First[] = "first line";
  constexpr char Second[] = "second line, one frame later";
  platform::WriteLine(First, sizeof First - 1);
  WaitForRetraceStart();
  platform::WriteLine(Second, sizeof Second - 1);
}

void AskDisplayCombination() {
  Begin();
  platform::Registers regs{};
  // AL goes in as 0, so a card without this call leaves 0 there.
  regs.ax = 0x1A00;
  platform::Interrupt(VideoInterrupt, regs);
  display_combination_al = regs.al();
}

void ShowText() {
  Begin();
  SetMode(0x03);
  constexpr char Text[] = "kaax text screen";
  // A cell is a character byte followed by its attribute. The 16 characters get 0x10 to 0x1F, one
  // blue background with 16 foreground colours; the bound leaves out the closing zero.
  for (uint16_t i = 0; i + 1u < sizeof Text; ++i) {
    platform::PokeByte(TextSegment, static_cast<uint16_t>(2 * i), static_cast<uint8_t>(Text[i]));
    platform::PokeByte(TextSegment, static_cast<uint16_t>(2 * i + 1),
                       static_cast<uint8_t>(0x10 + i));
  }
  for (;;) WaitForRetraceStart();
}

}  // namespace demo
