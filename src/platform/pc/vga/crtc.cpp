// The CRT controller's registers (3D4h index, 3D5h data; 3B4h/3B5h in mono addressing): the
// timing counts with their overflow bits spread over 07h and 09h, start address, offset and
// the addressing modes. The write-protect bit of 11h guards 00h-07h as on the card.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {
// Overflow register (07h): the ninth and tenth bits of the vertical counts.
constexpr uint8_t OverflowVerticalTotal8 = 0x01;
constexpr uint8_t OverflowDisplayEnd8 = 0x02;
constexpr uint8_t OverflowRetraceStart8 = 0x04;
constexpr uint8_t OverflowBlankStart8 = 0x08;
constexpr uint8_t OverflowLineCompare8 = 0x10;
constexpr uint8_t OverflowVerticalTotal9 = 0x20;
constexpr uint8_t OverflowDisplayEnd9 = 0x40;
constexpr uint8_t OverflowRetraceStart9 = 0x80;
// Maximum scan line (09h).
constexpr uint8_t MaxScanLineBits = 0x1F;
constexpr uint8_t MaxScanBlankStart9 = 0x20;
constexpr uint8_t MaxScanLineCompare9 = 0x40;
constexpr uint8_t MaxScanDoubleScan = 0x80;
// Vertical retrace end (11h).
constexpr uint8_t RetraceEndBits = 0x0F;
constexpr uint8_t RetraceEndProtect = 0x80;
// Underline location (14h) and mode control (17h).
constexpr uint8_t UnderlineBits = 0x1F;
constexpr uint8_t UnderlineCountByFour = 0x20;
constexpr uint8_t UnderlineDoubleWord = 0x40;
constexpr uint8_t ModeControlByteMode = 0x40;

constexpr uint16_t Bit8 = 0x100, Bit9 = 0x200;

uint16_t WithLowByte(uint16_t field, uint8_t low) {
  return static_cast<uint16_t>((field & 0xFF00) | low);
}
uint16_t WithBit(uint16_t field, uint16_t bit, bool on) {
  return static_cast<uint16_t>(on ? (field | bit) : (field & ~bit));
}
uint8_t BitIf(bool on, uint8_t bit) { return on ? bit : 0; }
uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v); }
uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
}  // namespace

uint8_t Crtc::ReadData() const {
  switch (index) {
    case crtc::HorizontalTotal: return horizontal_total;
    case crtc::HorizontalDisplayEnd: return horizontal_display_end;
    case 0x02: return horizontal_blank_start;
    case 0x03: return horizontal_blank_end;
    case 0x04: return horizontal_retrace_start;
    case 0x05: return horizontal_retrace_end;
    case crtc::VerticalTotal: return Low(vertical_total);
    case crtc::Overflow:
      return static_cast<uint8_t>(
          BitIf(vertical_total & Bit8, OverflowVerticalTotal8) |
          BitIf(vertical_display_end & Bit8, OverflowDisplayEnd8) |
          BitIf(vertical_retrace_start & Bit8, OverflowRetraceStart8) |
          BitIf(vertical_blank_start & Bit8, OverflowBlankStart8) |
          BitIf(line_compare & Bit8, OverflowLineCompare8) |
          BitIf(vertical_total & Bit9, OverflowVerticalTotal9) |
          BitIf(vertical_display_end & Bit9, OverflowDisplayEnd9) |
          BitIf(vertical_retrace_start & Bit9, OverflowRetraceStart9));
    case crtc::PresetRowScan: return preset_row_scan;
    case crtc::MaximumScanLine:
      return static_cast<uint8_t>(maximum_scan_line |
                                  BitIf(vertical_blank_start & Bit9, MaxScanBlankStart9) |
                                  BitIf(line_compare & Bit9, MaxScanLineCompare9) |
                                  BitIf(double_scan, MaxScanDoubleScan));
    case crtc::CursorStart: return cursor_start;
    case crtc::CursorEnd: return cursor_end;
    case crtc::StartAddressHigh: return High(start_address);
    case crtc::StartAddressLow: return Low(start_address);
    case crtc::CursorLocationHigh: return High(cursor_location);
    case crtc::CursorLocationLow: return Low(cursor_location);
    case crtc::VerticalRetraceStart: return Low(vertical_retrace_start);
    case crtc::VerticalRetraceEnd:
      return static_cast<uint8_t>(vertical_retrace_end | vertical_retrace_end_other_bits |
                                  BitIf(protect, RetraceEndProtect));
    case crtc::VerticalDisplayEnd: return Low(vertical_display_end);
    case crtc::Offset: return offset;
    case crtc::UnderlineLocation:
      return static_cast<uint8_t>(underline_location | BitIf(count_by_four, UnderlineCountByFour) |
                                  BitIf(double_word, UnderlineDoubleWord));
    case crtc::VerticalBlankStart: return Low(vertical_blank_start);
    case crtc::VerticalBlankEnd: return vertical_blank_end;
    case crtc::ModeControl:
      return static_cast<uint8_t>(mode_control | BitIf(byte_mode, ModeControlByteMode));
    case crtc::LineCompare: return Low(line_compare);
    default: return 0xFF;
  }
}

void Crtc::WriteData(uint8_t value) {
  // With the protect bit set, 00h-07h keep their values; only the line compare's bit 8 in the
  // overflow register still takes writes.
  if (protect && index <= crtc::Overflow) {
    if (index == crtc::Overflow) line_compare = WithBit(line_compare, Bit8, value & OverflowLineCompare8);
    return;
  }
  switch (index) {
    case crtc::HorizontalTotal: horizontal_total = value; break;
    case crtc::HorizontalDisplayEnd: horizontal_display_end = value; break;
    case 0x02: horizontal_blank_start = value; break;
    case 0x03: horizontal_blank_end = value; break;
    case 0x04: horizontal_retrace_start = value; break;
    case 0x05: horizontal_retrace_end = value; break;
    case crtc::VerticalTotal: vertical_total = WithLowByte(vertical_total, value); break;
    case crtc::Overflow:
      vertical_total = WithBit(vertical_total, Bit8, value & OverflowVerticalTotal8);
      vertical_display_end = WithBit(vertical_display_end, Bit8, value & OverflowDisplayEnd8);
      vertical_retrace_start = WithBit(vertical_retrace_start, Bit8, value & OverflowRetraceStart8);
      vertical_blank_start = WithBit(vertical_blank_start, Bit8, value & OverflowBlankStart8);
      line_compare = WithBit(line_compare, Bit8, value & OverflowLineCompare8);
      vertical_total = WithBit(vertical_total, Bit9, value & OverflowVerticalTotal9);
      vertical_display_end = WithBit(vertical_display_end, Bit9, value & OverflowDisplayEnd9);
      vertical_retrace_start = WithBit(vertical_retrace_start, Bit9, value & OverflowRetraceStart9);
      break;
    case crtc::PresetRowScan: preset_row_scan = value & 0x7F; break;
    case crtc::MaximumScanLine:
      maximum_scan_line = value & MaxScanLineBits;
      vertical_blank_start = WithBit(vertical_blank_start, Bit9, value & MaxScanBlankStart9);
      line_compare = WithBit(line_compare, Bit9, value & MaxScanLineCompare9);
      double_scan = value & MaxScanDoubleScan;
      break;
    case crtc::CursorStart: cursor_start = value & 0x3F; break;
    case crtc::CursorEnd: cursor_end = value & 0x7F; break;
    case crtc::StartAddressHigh:
      start_address = static_cast<uint16_t>((start_address & 0x00FF) | (value << 8));
      break;
    case crtc::StartAddressLow: start_address = WithLowByte(start_address, value); break;
    case crtc::CursorLocationHigh:
      cursor_location = static_cast<uint16_t>((cursor_location & 0x00FF) | (value << 8));
      break;
    case crtc::CursorLocationLow: cursor_location = WithLowByte(cursor_location, value); break;
    case crtc::VerticalRetraceStart:
      vertical_retrace_start = WithLowByte(vertical_retrace_start, value);
      break;
    case crtc::VerticalRetraceEnd:
      vertical_retrace_end = value & RetraceEndBits;
      vertical_retrace_end_other_bits = value & 0x70;
      protect = value & RetraceEndProtect;
      break;
    case crtc::VerticalDisplayEnd: vertical_display_end = WithLowByte(vertical_display_end, value); break;
    case crtc::Offset: offset = value; break;
    case crtc::UnderlineLocation:
      underline_location = value & UnderlineBits;
      count_by_four = value & UnderlineCountByFour;
      double_word = value & UnderlineDoubleWord;
      break;
    case crtc::VerticalBlankStart: vertical_blank_start = WithLowByte(vertical_blank_start, value); break;
    case crtc::VerticalBlankEnd: vertical_blank_end = value; break;
    case crtc::ModeControl:
      mode_control = value & static_cast<uint8_t>(~ModeControlByteMode);
      byte_mode = value & ModeControlByteMode;
      break;
    case crtc::LineCompare: line_compare = WithLowByte(line_compare, value); break;
    default: break;
  }
}

}  // namespace pc::vga
