// The CRT controller's registers (3D4h/3D5h; 3B4h/3B5h in mono): timing counts with overflow bits
// in 07h and 09h, start address, offset, addressing modes, and 11h's write protect of 00h-07h.
#include "platform/pc/vga/vga.h"

#include <optional>

#include "platform/pc/unmodelled.h"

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

// Keeps the high byte, so the bits that came from 07h and 09h survive a rewrite of the low byte:
// 0x0100 with BFh gives 0x01BF.
uint16_t WithLowByte(uint16_t field, uint8_t low) {
  return static_cast<uint16_t>((field & 0xFF00) | low);
}
// Changes the one bit and leaves the rest of the field alone, so 07h and 09h may be written before
// or after the low-byte registers with the same result.
uint16_t WithBit(uint16_t field, uint16_t bit, bool on) {
  return static_cast<uint16_t>(on ? (field | bit) : (field & ~bit));
}
// The test arrives as a bool, so field & Bit9 counts as true although 0x200 itself would not fit
// in a byte.
uint8_t BitIf(bool on, uint8_t bit) { return on ? bit : 0; }
uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v); }
uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

// The registers kept as the byte written, less the bits the card does not hold.
struct ByteRegister {
  uint8_t Crtc::*field;
  // Applied on writing only; a read returns the field as it stands. FFh written to the preset row
  // scan (mask 7Fh) is kept and read back as 7Fh.
  uint8_t bits;
};
// An empty result means that the index belongs to another kind of register, not that it is
// invalid: ReadData and WriteData then go on to WordRegisterAt and after that to their remaining
// cases. No index appears in both tables.
std::optional<ByteRegister> ByteRegisterAt(uint8_t index) {
  switch (index) {
    case crtc::HorizontalTotal: return ByteRegister{&Crtc::horizontal_total, 0xFF};
    case crtc::HorizontalDisplayEnd: return ByteRegister{&Crtc::horizontal_display_end, 0xFF};
    case crtc::HorizontalBlankStart: return ByteRegister{&Crtc::horizontal_blank_start, 0xFF};
    case crtc::HorizontalBlankEnd: return ByteRegister{&Crtc::horizontal_blank_end, 0xFF};
    case crtc::HorizontalRetraceStart: return ByteRegister{&Crtc::horizontal_retrace_start, 0xFF};
    case crtc::HorizontalRetraceEnd: return ByteRegister{&Crtc::horizontal_retrace_end, 0xFF};
    case crtc::PresetRowScan: return ByteRegister{&Crtc::preset_row_scan, 0x7F};
    case crtc::CursorStart: return ByteRegister{&Crtc::cursor_start, 0x3F};
    case crtc::CursorEnd: return ByteRegister{&Crtc::cursor_end, 0x7F};
    case crtc::Offset: return ByteRegister{&Crtc::offset, 0xFF};
    case crtc::VerticalBlankEnd: return ByteRegister{&Crtc::vertical_blank_end, 0xFF};
    default: return std::nullopt;
  }
}

// The registers that are one byte of a wider field: the low bytes of the vertical counts,
// whose high bits come from 07h and 09h, and both bytes of the start address and the cursor
// location.
struct WordRegister {
  uint16_t Crtc::*field;
  bool high;
};
std::optional<WordRegister> WordRegisterAt(uint8_t index) {
  switch (index) {
    case crtc::VerticalTotal: return WordRegister{&Crtc::vertical_total, false};
    case crtc::StartAddressHigh: return WordRegister{&Crtc::start_address, true};
    case crtc::StartAddressLow: return WordRegister{&Crtc::start_address, false};
    case crtc::CursorLocationHigh: return WordRegister{&Crtc::cursor_location, true};
    case crtc::CursorLocationLow: return WordRegister{&Crtc::cursor_location, false};
    case crtc::VerticalRetraceStart: return WordRegister{&Crtc::vertical_retrace_start, false};
    case crtc::VerticalDisplayEnd: return WordRegister{&Crtc::vertical_display_end, false};
    case crtc::VerticalBlankStart: return WordRegister{&Crtc::vertical_blank_start, false};
    case crtc::LineCompare: return WordRegister{&Crtc::line_compare, false};
    default: return std::nullopt;
  }
}
uint8_t ReadByteOf(uint16_t field, bool high) { return high ? High(field) : Low(field); }
// Replaces one half and keeps the other: 0x1234 with 56h becomes 0x5634 as the high byte and
// 0x1256 as the low one.
uint16_t WithByte(uint16_t field, bool high, uint8_t value) {
  return high ? static_cast<uint16_t>((field & 0x00FF) | (value << 8)) : WithLowByte(field, value);
}

// The registers of several fields each.
void WriteOverflow(Crtc& crtc, uint8_t value) {
  // Blank start and line compare get only bit 8 here, as their bit 9 comes from 09h; the other
  // three counts get both. With a vertical total low byte of BFh, writing 1Fh sets bit 8 and
  // clears bit 9, giving 0x1BF = 447, to which RestartFrame adds 2 for 449 lines.
  crtc.vertical_total = WithBit(crtc.vertical_total, Bit8, value & OverflowVerticalTotal8);
  crtc.vertical_display_end = WithBit(crtc.vertical_display_end, Bit8, value & OverflowDisplayEnd8);
  crtc.vertical_retrace_start =
      WithBit(crtc.vertical_retrace_start, Bit8, value & OverflowRetraceStart8);
  crtc.vertical_blank_start = WithBit(crtc.vertical_blank_start, Bit8, value & OverflowBlankStart8);
  crtc.line_compare = WithBit(crtc.line_compare, Bit8, value & OverflowLineCompare8);
  crtc.vertical_total = WithBit(crtc.vertical_total, Bit9, value & OverflowVerticalTotal9);
  crtc.vertical_display_end = WithBit(crtc.vertical_display_end, Bit9, value & OverflowDisplayEnd9);
  crtc.vertical_retrace_start =
      WithBit(crtc.vertical_retrace_start, Bit9, value & OverflowRetraceStart9);
}
void WriteMaximumScanLine(Crtc& crtc, uint8_t value) {
  // 4Fh gives a maximum scan line of 15, so LinesPerRow returns 16; it also sets bit 9 of the line
  // compare, clears bit 9 of the blank start and turns double scanning off.
  crtc.maximum_scan_line = value & MaxScanLineBits;
  crtc.vertical_blank_start = WithBit(crtc.vertical_blank_start, Bit9, value & MaxScanBlankStart9);
  crtc.line_compare = WithBit(crtc.line_compare, Bit9, value & MaxScanLineCompare9);
  crtc.double_scan = value & MaxScanDoubleScan;
}
void WriteVerticalRetraceEnd(Crtc& crtc, uint8_t value) {
  // Only the low four bits of the end line are held, so RestartFrame looks for the first line
  // after the retrace start that matches them: start 412 (0x19C) with 0Eh ends at 414 (0x19E),
  // unless the frame ends first.
  crtc.vertical_retrace_end = value & RetraceEndBits;
  crtc.vertical_retrace_end_other_bits = value & 0x70;
  // Takes effect from the next write. This register lies above 07h, so it stays writable and a
  // program can lift the protection again.
  crtc.protect = value & RetraceEndProtect;
}
void WriteUnderlineLocation(Crtc& crtc, uint8_t value) {
  crtc.underline_location = value & UnderlineBits;
  crtc.count_by_four = value & UnderlineCountByFour;
  // Goes before byte_mode in ScanAddress: when set, the memory address counter is shifted left by
  // two whatever 17h says.
  crtc.double_word = value & UnderlineDoubleWord;
}
void WriteModeControl(Crtc& crtc, uint8_t value) {
  // The byte-mode bit lives in its own flag and is taken out here, so that ReadData can OR the two
  // without a second copy of the bit showing through: E3h is held as A3h plus byte_mode.
  crtc.mode_control = value & static_cast<uint8_t>(~ModeControlByteMode);
  crtc.byte_mode = value & ModeControlByteMode;
}
}  // namespace

uint8_t Crtc::ReadData() const {
  if (const auto byte = ByteRegisterAt(index)) return this->*byte->field;
  if (const auto word = WordRegisterAt(index)) return ReadByteOf(this->*word->field, word->high);
  switch (index) {
    case crtc::Overflow:
      // The byte written is not stored but put together from the counts themselves, so a line
      // compare bit 8 changed under write protection shows up here too.
      return static_cast<uint8_t>(BitIf(vertical_total & Bit8, OverflowVerticalTotal8) |
                                  BitIf(vertical_display_end & Bit8, OverflowDisplayEnd8) |
                                  BitIf(vertical_retrace_start & Bit8, OverflowRetraceStart8) |
                                  BitIf(vertical_blank_start & Bit8, OverflowBlankStart8) |
                                  BitIf(line_compare & Bit8, OverflowLineCompare8) |
                                  BitIf(vertical_total & Bit9, OverflowVerticalTotal9) |
                                  BitIf(vertical_display_end & Bit9, OverflowDisplayEnd9) |
                                  BitIf(vertical_retrace_start & Bit9, OverflowRetraceStart9));
    case crtc::MaximumScanLine:
      return static_cast<uint8_t>(
          maximum_scan_line | BitIf(vertical_blank_start & Bit9, MaxScanBlankStart9) |
          BitIf(line_compare & Bit9, MaxScanLineCompare9) | BitIf(double_scan, MaxScanDoubleScan));
    case crtc::VerticalRetraceEnd:
      return static_cast<uint8_t>(vertical_retrace_end | vertical_retrace_end_other_bits |
                                  BitIf(protect, RetraceEndProtect));
    case crtc::UnderlineLocation:
      return static_cast<uint8_t>(underline_location | BitIf(count_by_four, UnderlineCountByFour) |
                                  BitIf(double_word, UnderlineDoubleWord));
    case crtc::ModeControl:
      return static_cast<uint8_t>(mode_control | BitIf(byte_mode, ModeControlByteMode));
    default:  // no register behind the index
      unmodelled_.Note("CRTC register", index, "read");
      return 0xFF;
  }
}

// The protect rule first, then the register by its kind: a byte of its own, a byte of a wider
// field, or several fields.
void Crtc::WriteData(uint8_t value) {
  // With the protect bit set, 00h-07h keep their values; only the line compare's bit 8 in the
  // overflow register still takes writes.
  if (protect && index <= crtc::Overflow) {
    // The rest of the line compare is in 09h and its own low-byte register, both outside the
    // protected range, so the whole count can still be changed while the timing is locked.
    if (index == crtc::Overflow)
      line_compare = WithBit(line_compare, Bit8, value & OverflowLineCompare8);
    return;
  }
  if (const auto byte = ByteRegisterAt(index)) {
    this->*byte->field = value & byte->bits;
  } else if (const auto word = WordRegisterAt(index)) {
    // The other half keeps its value until its own register is written. StartRetrace copies the
    // start address as a whole, so a change made in two writes is displayed in one step if both
    // come before the retrace.
    this->*word->field = WithByte(this->*word->field, word->high, value);
  } else {
    WriteFields(value);
  }
}

// Does not look at the protect bit itself: WriteData has to filter 00h-07h first, or a write of
// 07h would change the locked high bits.
void Crtc::WriteFields(uint8_t value) {
  switch (index) {
    case crtc::Overflow: WriteOverflow(*this, value); break;
    case crtc::MaximumScanLine: WriteMaximumScanLine(*this, value); break;
    case crtc::VerticalRetraceEnd: WriteVerticalRetraceEnd(*this, value); break;
    case crtc::UnderlineLocation: WriteUnderlineLocation(*this, value); break;
    case crtc::ModeControl: WriteModeControl(*this, value); break;
    default: unmodelled_.Note("CRTC register", index, "written"); break;
  }
}

}  // namespace pc::vga
