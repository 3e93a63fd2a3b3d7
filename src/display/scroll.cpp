// Hardware scrolling: the view over display memory moved by the CRTC start address and the
// Attribute Controller's pel panning, each written at its own point of the retrace cycle.
#include "display/display.h"

#include "platform/platform.h"

uint16_t ScrollX = 0;
uint16_t ScrollY = 0;
uint8_t PanValue = 0;

namespace {
constexpr uint16_t ViewWidth = 320;
constexpr uint16_t ViewHeight = 200;
constexpr uint16_t MemoryWidth = 640;   // pixels a view may reach to the right
constexpr uint16_t MemoryHeight = 410;  // in the units of ScrollY plus the view's 200
constexpr uint16_t BytesPerStep = 160;  // one ScrollY unit: two rows of 80 bytes
}  // namespace

// The start address goes out in the display period, so the CRTC takes both bytes over
// together at the next retrace start; the panning goes out inside that retrace, so both
// change on the same frame. Returns just after that retrace began.
void ScrollTo(uint16_t x, uint16_t y) {
  if (x + ViewWidth > MemoryWidth || y + ViewHeight > MemoryHeight) return;  // no wrap: int sums
  ScrollX = x;
  ScrollY = y;
  PanValue = static_cast<uint8_t>((x % 4) * 2);
  const uint16_t start = static_cast<uint16_t>(BytesPerStep * y + x / 4);

  WaitRetraceEnd();
  WriteRegister(CrtcIndex, StartAddressHigh, static_cast<uint8_t>(start >> 8));
  WriteRegister(CrtcIndex, StartAddressLow, static_cast<uint8_t>(start));

  // The wait's last read of 3DAh left the attribute flip-flop at its index; nothing may read
  // 3DAh before these three writes. The first blanks the screen, the last turns it back on.
  WaitRetraceStart();
  platform::OutPort(AttributeIndex, HorizontalPelPanning);
  platform::OutPort(AttributeIndex, PanValue);
  platform::OutPort(AttributeIndex, DisplayOn);

  platform::PokeWord(0x0000, BiosDisplayStart, start);
}

void ScrollDown() { ScrollTo(ScrollX, static_cast<uint16_t>(ScrollY + 1)); }

void ScrollUp() {
  if (ScrollY == 0) return;
  ScrollY = static_cast<uint16_t>(ScrollY - 1);
  ScrollTo(ScrollX, ScrollY);
}
