// The CRT controller's registers (3D4h/3D5h; 3B4h/3B5h in mono): timing counts with overflow bits
// in 07h and 09h, start address, offset, addressing modes, and 11h's write protect of 00h-07h.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {
// Every register holds all its bits but preset row scan (7), the cursor start (6: the off bit
// and the start line), the cursor end (7: skew and end line) and underline location (7:
// double-word, count by four, the line).
constexpr RegisterBytes<crtc::RegisterCount>::Table Writable = [] {
  RegisterBytes<crtc::RegisterCount>::Table bits{};
  bits.fill(0xFF);
  bits[crtc::PresetRowScan] = 0x7F;
  bits[crtc::CursorStart] = 0x3F;
  bits[crtc::CursorEnd] = 0x7F;
  bits[crtc::UnderlineLocation] = 0x7F;
  return bits;
}();
// The line compare at its highest, 3FFh: no split.
constexpr RegisterBytes<crtc::RegisterCount>::Table PowerOn = [] {
  RegisterBytes<crtc::RegisterCount>::Table bytes{};
  bytes[crtc::LineCompare] = 0xFF;
  bytes[crtc::Overflow] = crtc::LineCompare8.mask;
  bytes[crtc::MaximumScanLine] = crtc::LineCompare9.mask;
  return bytes;
}();
}  // namespace

Crtc::Crtc(UnmodelledNotices& unmodelled)
    : IndexedUnit(unmodelled, "CRTC register", Writable, PowerOn) {}

// With the protect bit set, 00h-07h keep their values; only the line compare's bit 8 in the
// overflow register still takes writes.
void Crtc::WriteData(uint8_t value) {
  if (regs.On(crtc::Protect) && index <= crtc::Overflow) {
    if (index == crtc::Overflow) regs.WriteBits(crtc::Overflow, crtc::LineCompare8.mask, value);
    return;
  }
  WriteAt(index, value);
}

}  // namespace pc::vga
