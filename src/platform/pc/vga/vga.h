// The VGA card: its register units, the four planes behind the CPU window, and the display's
// timing and scan-out. Each unit lives in its own file; this header is the table of contents.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/frame.h"
#include "platform/pc/scheduler.h"
#include "platform/pc/vga/ports.h"
#include "platform/pc/vga/registers.h"

namespace pc {
class UnmodelledNotices;
}  // namespace pc

namespace pc::vga {

// ---- Ports --------------------------------------------------------------------------------

// The port numbers are ports.h's.

constexpr uint8_t OpenBus = 0xFF;  // what a port or address without a device reads

// Input status 1 bits.
constexpr uint8_t StatusDisplayDisabled = 0x01;  // bit 0: outside the display period
constexpr uint8_t StatusVerticalRetrace = 0x08;  // bit 3: in the vertical retrace

// ---- Register units (registers.h; each unit's table of bits in its own file) --------------

// Notes on the machine's notices an index a unit has no register behind; such a read is open bus.
uint8_t NoteNoRegister(UnmodelledNotices& unmodelled, const char* unit, uint8_t index,
                       const char* access);

// A unit reached through an index port and a data port: the index, the registers as bytes.
template <size_t Count>
class IndexedUnit {
 public:
  uint8_t index = 0;
  RegisterBytes<Count> regs;

  uint8_t ReadData() const { return ReadAt(index); }
  void WriteData(uint8_t value) { WriteAt(index, value); }

 protected:
  IndexedUnit(UnmodelledNotices& unmodelled, const char* name,
              const typename RegisterBytes<Count>::Table& writable,
              const typename RegisterBytes<Count>::Table& power_on)
      : regs(writable, power_on), unmodelled_(unmodelled), name_(name) {}

  uint8_t ReadAt(uint8_t at) const {
    return regs.Holds(at) ? regs[at] : NoteNoRegister(unmodelled_, name_, at, "read");
  }
  void WriteAt(uint8_t at, uint8_t value) {
    if (regs.Holds(at)) [[likely]] {
      regs.Write(at, value);
      return;
    }
    NoteNoRegister(unmodelled_, name_, at, "written");
  }

 private:
  UnmodelledNotices& unmodelled_;
  const char* name_;
};

// ---- Misc output (vga.cpp) ----------------------------------------------------------------

struct MiscOutput {
  static constexpr uint8_t ColourIo = 0x01;  // CRTC and status at 3Dxh (else 3Bxh)
  static constexpr uint8_t RamEnable = 0x02;
  static constexpr uint8_t ClockSelect = 0x0C;  // 0 = 25.175 MHz, 1 = 28.322 MHz
  static constexpr uint8_t Writable = 0xEF;     // bit 4 is not held; 5-7 are read-back only

  uint8_t value = ColourIo | RamEnable;

  bool colour_io() const { return value & ColourIo; }
  bool ram_enable() const { return value & RamEnable; }
  uint8_t clock_select() const { return (value & ClockSelect) >> 2; }
  void Write(uint8_t written) { value = written & Writable; }
};

// ---- Sequencer (sequencer.cpp) ------------------------------------------------------------

namespace seq {
constexpr uint8_t Reset = 0x00;
constexpr uint8_t ClockingMode = 0x01;
constexpr uint8_t MapMask = 0x02;
constexpr uint8_t CharacterMapSelect = 0x03;  // text fonts A and B
constexpr uint8_t MemoryMode = 0x04;
constexpr uint8_t RegisterCount = 5;

constexpr Field EightDotCharacters{ClockingMode, 0x01};  // else 9-dot character clocks
constexpr Field HalfDotClock{ClockingMode, 0x08};
constexpr Field ScreenOff{ClockingMode, 0x20};  // display dark, timing runs on
constexpr Field MapMaskPlanes{MapMask, 0x0F};   // planes enabled for CPU writes
constexpr Field OddEvenDisable{MemoryMode, 0x04};
constexpr Field Chain4{MemoryMode, 0x08};
}  // namespace seq

struct Sequencer : IndexedUnit<seq::RegisterCount> {
  explicit Sequencer(UnmodelledNotices& unmodelled);

  bool eight_dot_characters() const { return regs.On(seq::EightDotCharacters); }
  bool half_dot_clock() const { return regs.On(seq::HalfDotClock); }
  bool screen_off() const { return regs.On(seq::ScreenOff); }
  uint8_t map_mask() const { return regs[seq::MapMask]; }  // holds bits 0-3 only
  uint8_t character_map_select() const { return regs[seq::CharacterMapSelect]; }
  bool odd_even_disabled() const { return regs.On(seq::OddEvenDisable); }
  bool chain4() const { return regs.On(seq::Chain4); }
  // Planar addressing: neither chain 4 nor odd/even.
  bool planar() const {
    return (regs[seq::MemoryMode] & (seq::Chain4.mask | seq::OddEvenDisable.mask)) ==
           seq::OddEvenDisable.mask;
  }

  // Inline for the map mask, which the pixel path sets with every pixel it writes.
  void WriteData(uint8_t value) {
    if (index == seq::MapMask) {
      regs.Write(seq::MapMask, value);
    } else {
      WriteOtherData(value);
    }
  }

 private:
  [[gnu::noinline]] void WriteOtherData(uint8_t value) { WriteAt(index, value); }
};

// ---- Graphics controller (graphics.cpp) ---------------------------------------------------

namespace gc {
constexpr uint8_t SetReset = 0x00;
constexpr uint8_t EnableSetReset = 0x01;
constexpr uint8_t ColourCompare = 0x02;
constexpr uint8_t DataRotate = 0x03;
constexpr uint8_t ReadMapSelect = 0x04;
constexpr uint8_t GraphicsMode = 0x05;
constexpr uint8_t Miscellaneous = 0x06;
constexpr uint8_t ColourDontCare = 0x07;
constexpr uint8_t BitMask = 0x08;
constexpr uint8_t RegisterCount = 9;

constexpr Field RotateCount{DataRotate, 0x07};
constexpr Field Operation{DataRotate, 0x18};   // a LogicalOperation
constexpr Field ReadMap{ReadMapSelect, 0x03};  // the plane read in read mode 0
constexpr Field WriteMode{GraphicsMode, 0x03};
constexpr Field ReadMode{GraphicsMode, 0x08};
constexpr Field HostOddEven{GraphicsMode, 0x10};
constexpr Field GraphicsDisplay{Miscellaneous, 0x01};  // else alphanumeric
// 0: A000h 128K, 1: A000h 64K, 2: B000h 32K, 3: B800h 32K
constexpr Field MemoryMap{Miscellaneous, 0x0C};
}  // namespace gc

enum class LogicalOperation : uint8_t { Replace = 0, And = 1, Or = 2, Xor = 3 };

// What a CPU write does, by write mode, set/reset, rotation, operation and bit mask: the two
// kinds the pixel path takes inline, and the full pipeline.
enum class WritePath : uint8_t {
  PassThrough,  // write mode 0 with nothing in the way: the byte goes to the enabled planes
  LatchCopy,    // write mode 1: the latches go to the enabled planes
  Pipeline,
};

struct GraphicsController : IndexedUnit<gc::RegisterCount> {
  explicit GraphicsController(UnmodelledNotices& unmodelled);

  uint8_t set_reset() const { return regs[gc::SetReset]; }
  uint8_t enable_set_reset() const { return regs[gc::EnableSetReset]; }
  uint8_t colour_compare() const { return regs[gc::ColourCompare]; }
  uint8_t rotate_count() const { return regs.Get(gc::RotateCount); }
  LogicalOperation operation() const {
    return static_cast<LogicalOperation>(regs.Get(gc::Operation));
  }
  uint8_t read_map() const { return regs[gc::ReadMapSelect]; }  // holds bits 0-1 only
  uint8_t write_mode() const { return regs.Get(gc::WriteMode); }
  uint8_t read_mode() const { return regs.Get(gc::ReadMode); }
  bool host_odd_even() const { return regs.On(gc::HostOddEven); }
  bool graphics() const { return regs.On(gc::GraphicsDisplay); }
  uint8_t memory_map() const { return regs.Get(gc::MemoryMap); }
  uint8_t colour_dont_care() const { return regs[gc::ColourDontCare]; }
  uint8_t bit_mask() const { return regs[gc::BitMask]; }
  WritePath write_path() const { return write_path_; }
  // Read mode 0 without host odd/even: the read map's plane at the address.
  bool plain_read() const {
    return (regs[gc::GraphicsMode] & (gc::ReadMode.mask | gc::HostOddEven.mask)) == 0;
  }

  // Inline for the read map, which the pixel path selects with every pixel it reads.
  void WriteData(uint8_t value) {
    if (index == gc::ReadMapSelect) {
      regs.Write(gc::ReadMapSelect, value);
    } else {
      WriteOtherData(value);
    }
  }

 private:
  [[gnu::noinline]] void WriteOtherData(uint8_t value);
  WritePath write_path_ = WritePath::PassThrough;
};

// ---- CRT controller (crtc.cpp) ------------------------------------------------------------

namespace crtc {
constexpr uint8_t HorizontalTotal = 0x00;  // character clocks per line - 5
constexpr uint8_t HorizontalDisplayEnd = 0x01;
constexpr uint8_t HorizontalBlankStart = 0x02;
constexpr uint8_t HorizontalBlankEnd = 0x03;
constexpr uint8_t HorizontalRetraceStart = 0x04;
constexpr uint8_t HorizontalRetraceEnd = 0x05;
constexpr uint8_t VerticalTotal = 0x06;  // lines per frame - 2
constexpr uint8_t Overflow = 0x07;       // bits 8 and 9 of the vertical counts
constexpr uint8_t PresetRowScan = 0x08;
constexpr uint8_t MaximumScanLine = 0x09;
constexpr uint8_t CursorStart = 0x0A;
constexpr uint8_t CursorEnd = 0x0B;
constexpr uint8_t StartAddressHigh = 0x0C;  // taken over at the start of the vertical retrace
constexpr uint8_t StartAddressLow = 0x0D;
constexpr uint8_t CursorLocationHigh = 0x0E;
constexpr uint8_t CursorLocationLow = 0x0F;
constexpr uint8_t VerticalRetraceStart = 0x10;
constexpr uint8_t VerticalRetraceEnd = 0x11;
constexpr uint8_t VerticalDisplayEnd = 0x12;  // the last display line
constexpr uint8_t Offset = 0x13;              // row pitch in words
constexpr uint8_t UnderlineLocation = 0x14;
constexpr uint8_t VerticalBlankStart = 0x15;
constexpr uint8_t VerticalBlankEnd = 0x16;
constexpr uint8_t ModeControl = 0x17;
constexpr uint8_t LineCompare = 0x18;
constexpr uint8_t RegisterCount = 0x19;

// The overflow register: the ninth and tenth bits of the vertical counts.
constexpr Field VerticalTotal8{Overflow, 0x01};
constexpr Field DisplayEnd8{Overflow, 0x02};
constexpr Field RetraceStart8{Overflow, 0x04};
constexpr Field BlankStart8{Overflow, 0x08};
constexpr Field LineCompare8{Overflow, 0x10};  // the one bit the protect bit leaves writable
constexpr Field VerticalTotal9{Overflow, 0x20};
constexpr Field DisplayEnd9{Overflow, 0x40};
constexpr Field RetraceStart9{Overflow, 0x80};
constexpr Field ScanLinesPerRow{MaximumScanLine, 0x1F};  // lines per character row - 1
constexpr Field BlankStart9{MaximumScanLine, 0x20};
constexpr Field LineCompare9{MaximumScanLine, 0x40};
constexpr Field DoubleScan{MaximumScanLine, 0x80};
constexpr Field CursorStartLine{CursorStart, 0x1F};
constexpr Field CursorOff{CursorStart, 0x20};
constexpr Field CursorEndLine{CursorEnd, 0x1F};
// The retrace ends at the first line whose low four bits match.
constexpr Field RetraceEndLine{VerticalRetraceEnd, 0x0F};
constexpr Field Protect{VerticalRetraceEnd, 0x80};  // 00h-07h ignore writes
constexpr Field DoubleWord{UnderlineLocation, 0x40};
constexpr Field ByteMode{ModeControl, 0x40};  // else word addressing
}  // namespace crtc

struct Crtc : IndexedUnit<crtc::RegisterCount> {
  explicit Crtc(UnmodelledNotices& unmodelled);

  uint8_t horizontal_total() const { return regs[crtc::HorizontalTotal]; }
  uint8_t horizontal_display_end() const { return regs[crtc::HorizontalDisplayEnd]; }
  uint16_t vertical_total() const {
    return regs.Wide(crtc::VerticalTotal, crtc::VerticalTotal8, crtc::VerticalTotal9);
  }
  uint16_t vertical_display_end() const {
    return regs.Wide(crtc::VerticalDisplayEnd, crtc::DisplayEnd8, crtc::DisplayEnd9);
  }
  uint16_t vertical_retrace_start() const {
    return regs.Wide(crtc::VerticalRetraceStart, crtc::RetraceStart8, crtc::RetraceStart9);
  }
  uint8_t vertical_retrace_end() const { return regs.Get(crtc::RetraceEndLine); }
  uint16_t vertical_blank_start() const {
    return regs.Wide(crtc::VerticalBlankStart, crtc::BlankStart8, crtc::BlankStart9);
  }
  uint16_t line_compare() const {
    return regs.Wide(crtc::LineCompare, crtc::LineCompare8, crtc::LineCompare9);
  }
  uint8_t maximum_scan_line() const { return regs.Get(crtc::ScanLinesPerRow); }
  bool double_scan() const { return regs.On(crtc::DoubleScan); }
  uint8_t cursor_start_line() const { return regs.Get(crtc::CursorStartLine); }
  uint8_t cursor_end_line() const { return regs.Get(crtc::CursorEndLine); }
  bool cursor_off() const { return regs.On(crtc::CursorOff); }
  uint16_t start_address() const { return Word(crtc::StartAddressHigh, crtc::StartAddressLow); }
  uint16_t cursor_location() const {
    return Word(crtc::CursorLocationHigh, crtc::CursorLocationLow);
  }
  uint8_t offset() const { return regs[crtc::Offset]; }
  bool double_word() const { return regs.On(crtc::DoubleWord); }
  bool byte_mode() const { return regs.On(crtc::ByteMode); }

  void WriteData(uint8_t value);  // with the protect rule of 00h-07h

 private:
  uint16_t Word(uint8_t high, uint8_t low) const {
    return static_cast<uint16_t>(regs[high] << 8 | regs[low]);
  }
};

// ---- Attribute controller (attribute.cpp) -------------------------------------------------

namespace attr {
constexpr uint8_t IndexBits = 0x1F;
constexpr uint8_t PaletteAddressSource = 0x20;  // index bit 5: 1 = the display reads the palette
constexpr uint8_t PaletteCount = 16;            // 00h-0Fh: the palette registers
constexpr uint8_t ModeControl = 0x10;
constexpr uint8_t OverscanColour = 0x11;
constexpr uint8_t ColourPlaneEnable = 0x12;
constexpr uint8_t HorizontalPelPanning = 0x13;
constexpr uint8_t ColourSelect = 0x14;
constexpr uint8_t RegisterCount = 0x15;

constexpr Field GraphicsMode{ModeControl, 0x01};
constexpr Field LineGraphics{ModeControl, 0x04};  // column 9 repeats column 8 for C0h-DFh
constexpr Field Blink{ModeControl, 0x08};         // attribute bit 7 blinks (else bright background)
constexpr Field EightBitColour{ModeControl, 0x40};  // two 4-bit halves make one 8-bit pixel
constexpr Field PaletteBits54Select{ModeControl, 0x80};
constexpr Field PelPanning{HorizontalPelPanning, 0x0F};
constexpr Field ColourSelect54{ColourSelect, 0x03};
constexpr Field ColourSelect76{ColourSelect, 0x0C};
}  // namespace attr

// The index port byte is `index`: the register in bits 0-4, the palette address source in bit 5.
struct AttributeController : IndexedUnit<attr::RegisterCount> {
  explicit AttributeController(UnmodelledNotices& unmodelled);

  bool expecting_index = true;  // the address/data flip-flop; a 3DAh read sets it

  // Clear: the screen shows the overscan colour.
  bool palette_address_source() const { return index & attr::PaletteAddressSource; }
  uint8_t palette(uint8_t colour) const { return regs[colour]; }
  bool graphics() const { return regs.On(attr::GraphicsMode); }
  bool line_graphics() const { return regs.On(attr::LineGraphics); }
  bool blink() const { return regs.On(attr::Blink); }
  bool eight_bit_colour() const { return regs.On(attr::EightBitColour); }
  bool palette_bits_54_select() const { return regs.On(attr::PaletteBits54Select); }
  uint8_t overscan_colour() const { return regs[attr::OverscanColour]; }
  uint8_t pel_panning() const { return regs.Get(attr::PelPanning); }
  uint8_t colour_select_54() const { return regs.Get(attr::ColourSelect54); }
  uint8_t colour_select_76() const { return regs.Get(attr::ColourSelect76); }

  uint8_t ReadIndex() const { return index; }
  uint8_t ReadData() const { return ReadAt(index & attr::IndexBits); }
  void Write(uint8_t value) {  // 3C0h: index or data, by the flip-flop
    if (expecting_index) {
      index = value & (attr::IndexBits | attr::PaletteAddressSource);
    } else {
      WriteAt(index & attr::IndexBits, value);
    }
    expecting_index = !expecting_index;
  }
};

// ---- DAC (dac.cpp) ------------------------------------------------------------------------

struct Dac {
  std::array<DacColour, 256> colours{};
  uint8_t pel_mask = 0xFF;
  uint8_t write_index = 0, read_index = 0;
  uint8_t component = 0;             // 0 red, 1 green, 2 blue of the entry in transfer
  bool reading = false;              // last index written was the read index (3C7h)
  std::array<uint8_t, 3> pending{};  // components written so far; the entry changes on the third

  uint8_t ReadState() const;  // 3C7h: 00h after 3C8h, 03h after 3C7h
  void SetReadIndex(uint8_t value);
  void SetWriteIndex(uint8_t value);
  uint8_t ReadData();
  void WriteData(uint8_t value);
};

// ---- Display memory (planes.cpp) ----------------------------------------------------------

constexpr uint32_t PlaneSize = 0x10000;

// One address's four plane bytes as one word, plane p in bits 8p-8p+7: the card's memory is
// 32 bits wide, and its latches, map mask and write path act on all four planes at once.
constexpr uint32_t PlaneShift(int plane) { return 8u * static_cast<uint32_t>(plane); }

// Bit p of a 4-bit plane set (map mask, set/reset, colour compare) as byte p of a word.
constexpr std::array<uint32_t, 16> PlaneByteMasks = [] {
  std::array<uint32_t, 16> masks{};
  for (uint32_t planes = 0; planes < 16; ++planes) {
    for (int p = 0; p < 4; ++p) {
      if ((planes >> p) & 1) masks[planes] |= 0xFFu << PlaneShift(p);
    }
  }
  return masks;
}();
constexpr uint32_t PlaneByteMask(uint8_t planes) { return PlaneByteMasks[planes & 0x0F]; }

// The four planes, the latches and the CPU's read and write paths through the window.
class Planes {
 public:
  // The firmware's and the text scan-out's view, a plane byte at a time; offsets wrap at 64 KiB.
  uint8_t Byte(int plane, uint32_t offset) const {
    return static_cast<uint8_t>(words_[offset & (PlaneSize - 1)] >> PlaneShift(plane));
  }
  void SetByte(int plane, uint32_t offset, uint8_t value) {
    uint32_t& word = words_[offset & (PlaneSize - 1)];
    word = (word & ~(0xFFu << PlaneShift(plane))) |
           (static_cast<uint32_t>(value) << PlaneShift(plane));
  }
  void Fill(uint8_t value) { words_.fill(value * 0x01010101u); }
  void FillPlane(int plane, uint8_t value);
  uint8_t Latch(int plane) const { return static_cast<uint8_t>(latch_ >> PlaneShift(plane)); }

  // The display's view: address by address, all four planes in one word.
  const std::array<uint32_t, PlaneSize>& words() const { return words_; }

  // `address` is the offset within the CPU window of the memory map in force.
  uint8_t Read(uint32_t address, const Sequencer& seq, const GraphicsController& gc) {
    // Planar read mode 0 inline, for the latch copies and GetPixel; every read loads all latches.
    if (!seq.chain4() && gc.plain_read()) {
      latch_ = words_[address & (PlaneSize - 1)];
      return Latch(gc.read_map());
    }
    return ReadThroughPipeline(address, seq, gc);
  }
  void Write(uint32_t address, uint8_t value, const Sequencer& seq, const GraphicsController& gc) {
    // The intro's standing state, inline because every pixel takes it: planar addressing and
    // a write path that passes the byte through untouched to the enabled planes.
    // The latch copy of the blitter, write mode 1, is the other hot path.
    if (seq.planar()) {
      uint32_t& word = words_[address & (PlaneSize - 1)];
      const uint32_t enabled = PlaneByteMask(seq.map_mask());
      if (gc.write_path() == WritePath::LatchCopy) {
        word = (word & ~enabled) | (latch_ & enabled);
        return;
      }
      if (gc.write_path() == WritePath::PassThrough) {
        word = (word & ~enabled) | (value * 0x01010101u & enabled);
        return;
      }
    }
    WriteThroughPipeline(address, value, seq, gc);
  }
  // A group of the latch copy, a Read of `from` and a Write to `to`, for a mode that Read and
  // Write take inline as planar read mode 0 and the latch copy (see LatchCopies).
  void CopyGroup(uint32_t from, uint32_t to, uint32_t enabled) {
    latch_ = words_[from & (PlaneSize - 1)];
    uint32_t& word = words_[to & (PlaneSize - 1)];
    word = (word & ~enabled) | (latch_ & enabled);
  }
  static bool LatchCopies(const Sequencer& seq, const GraphicsController& gc) {
    return seq.planar() && gc.plain_read() && gc.write_path() == WritePath::LatchCopy;
  }

 private:
  uint8_t ReadThroughPipeline(uint32_t address, const Sequencer& seq, const GraphicsController& gc);
  void WriteThroughPipeline(uint32_t address, uint8_t value, const Sequencer& seq,
                            const GraphicsController& gc);

  std::array<uint32_t, PlaneSize> words_{};
  uint32_t latch_ = 0;  // the four latches, plane p in byte p as in words_
};

// ---- Timing and scan-out (timing.cpp, scanout.cpp) ----------------------------------------
// The retrace's start and the display period's start and end are the card's events on the
// machine's scheduler.

// The vertical timing in force, in display lines, from the CRTC and the dot clock.
struct DisplayTiming {
  Picoseconds line_ps;          // one line: character clocks per line * dots each / dot clock
  uint32_t total_lines;         // lines per frame
  uint32_t display_lines;       // lines 0 .. display_lines - 1 show memory
  uint32_t retrace_start_line;  // first line with 3DAh bit 3 set
  uint32_t retrace_end_line;    // first line after the retrace

  Picoseconds frame_ps() const { return line_ps * total_lines; }
  bool operator==(const DisplayTiming&) const = default;
};

// ---- The card (vga.cpp) -------------------------------------------------------------------

// Where the memory window lies in the CPU's address space, from the memory map field.
struct MemoryWindow {
  uint32_t base;
  uint32_t size;
};
constexpr MemoryWindow MemoryMapWindows[4] = {
    {0xA0000, 0x20000},  // A000h, 128 KiB
    {0xA0000, 0x10000},  // A000h, 64 KiB
    {0xB0000, 0x08000},  // B000h, 32 KiB
    {0xB8000, 0x08000},  // B800h, 32 KiB
};

class Vga : public TimedDevice {
  // The CPU window's addresses of the rows the beam has still to show, as a start and a
  // length that wrap at 64 KiB; length 0 while no frame is composed. First, beside the
  // registers every CPU access reads.
  uint32_t watch_start_ = 0, watch_size_ = 0;
  MemoryWindow window_{};

 public:
  // `unmodelled` hears of the ports and register indices the card has nothing behind.
  Vga(Scheduler& scheduler, UnmodelledNotices& unmodelled);
  ~Vga();
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // Port access for 3B0h-3DFh; other ports are not the card's.
  static bool OwnsPort(uint16_t port) { return port >= 0x3B0 && port <= 0x3DF; }
  uint8_t ReadPort(uint16_t port);
  void WritePort(uint16_t port, uint8_t value) {
    // Inline for the pixel path, which selects a plane with every pixel it writes or reads.
    if (port == SequencerIndexPort) {
      sequencer.index = value & 0x07;
    } else if (port == SequencerDataPort && sequencer.index == seq::MapMask) {
      sequencer.WriteData(value);
    } else if (port == GraphicsIndexPort) {
      graphics.index = value & 0x0F;
    } else if (port == GraphicsDataPort && graphics.index != gc::Miscellaneous) {
      graphics.WriteData(value);  // none of these shows on screen
    } else {
      WriteOtherPort(port, value);
    }
  }

  // CPU access through the window; `address` is relative to window().base. Kept as the misc
  // output and memory map registers are written, for every CPU access looks at it.
  MemoryWindow window() const { return window_; }
  uint8_t ReadMemory(uint32_t address) { return planes.Read(address, sequencer, graphics); }
  // A write to what the beam has still to show of the frame under way first brings the beam
  // up to date; any other write, to a hidden page above all, goes straight to the planes.
  void WriteMemory(uint32_t address, uint8_t value) {
    if (InWatch(address)) [[unlikely]]
      CatchUpBeam();
    planes.Write(address, value, sequencer, graphics);
  }
  // Whether a plane address, or any of `count` (1 to 64 Ki) from `address` on, wrapping at
  // 64 KiB as the planes do, is one the beam has still to show.
  bool InWatch(uint32_t address) const {
    return ((address - watch_start_) & (PlaneSize - 1)) < watch_size_;
  }
  bool SpansWatch(uint32_t address, uint32_t count) const {
    // Either the span starts inside the watch, or the watch starts inside the span.
    return InWatch(address) ||
           (watch_size_ != 0 && ((watch_start_ - address) & (PlaneSize - 1)) < count);
  }
  // `count` bytes read from `from` on and each written to `to` on as it is read, the same
  // reads and writes as ReadMemory and WriteMemory would make, with the modes looked at once:
  // false, having done nothing, unless the modes are the latch copy's. The clock stands still
  // through the move, so the beam is caught up once, before it, if any byte is one it has
  // still to show: the rows it composes read none of the bytes outside that span.
  bool MoveLatched(uint32_t from, uint32_t to, uint32_t count) {
    if (!Planes::LatchCopies(sequencer, graphics)) return false;
    if (count != 0 && SpansWatch(to, count)) [[unlikely]]
      CatchUpBeam();
    const uint32_t enabled = PlaneByteMask(sequencer.map_mask());
    for (uint32_t i = 0; i < count; ++i) planes.CopyGroup(from + i, to + i, enabled);
    return true;
  }

  // The display's time line, on the machine's clock, with the card's events on the machine's
  // scheduler: at each retrace start the CRTC takes over the start address; the display
  // period after it shows that retrace's frame, each row composed as the beam reaches it, and
  // at its end the frame goes to the observers.
  uint8_t InputStatus1();  // the 3DAh read: polling waits on the scheduler (see timing.cpp)
  Picoseconds NextStatusChange(Picoseconds after) const;  // of input status 1, after `after`
  DisplayTiming timing() const { return timing_; }
  // A mode set restarts the display's timing from the registers, at line 0 now, and schedules
  // the next retrace anew; timing registers written at any other time retune the display
  // from the line the beam is on. A mode set first finishes the frame under way from the
  // registers still in force, so every retrace still has its frame.
  void FinishFrame();
  void RestartFrame();

  uint64_t retrace_count() const { return retrace_count_; }
  uint16_t latched_start_address() const { return latched_start_address_; }
  void AddObserver(FrameObserver* observer);
  void RemoveObserver(FrameObserver* observer);

  // Composes what the display shows now from the latched start address and the registers.
  void Compose(Frame& frame) const;

  MiscOutput misc;
  Sequencer sequencer;
  GraphicsController graphics;
  Crtc crtc;
  AttributeController attribute;
  Dac dac;
  Planes planes;

 private:
  // Never inlined, so that the pixel path's port writes above keep their shape however the
  // other ports' code, their notices included, grows.
  [[gnu::noinline]] void WriteOtherPort(uint16_t port, uint8_t value);
  void WriteRegister(uint16_t port, uint8_t value);
  MemoryWindow WindowFromRegisters() const {
    return misc.ram_enable() ? MemoryMapWindows[graphics.memory_map()] : MemoryWindow{0, 0};
  }
  bool ChangesTiming(uint16_t port) const;

  enum Event : uint8_t { RetraceStart, DisplayStart, DisplayEnd };
  void RunEvent(uint8_t event) override;
  void StartRetrace();
  void StartDisplay();
  void EndDisplay();
  DisplayTiming TimingFromRegisters() const;
  void Retune();
  uint32_t LineAt(Picoseconds when) const;
  uint8_t StatusAt(Picoseconds when) const;

  // The beam (beam.cpp): the frame under way, composed row by row as the beam passes.
  bool AnyObserverWants(uint64_t number) const;
  // The catch-up composes and notes, and reaches no observer: the page's build leaves it and
  // composition out of the park's instrumentation (src/web/CMakeLists.txt).
  [[gnu::noinline]] void CatchUpBeam();
  void ComposeBeamRows(uint32_t to);
  uint64_t ColoursMark() const;
  void TakeColoursAt(uint32_t row);
  void WatchRowsAhead();
  void NoteUnmodelledScanout();

  // Compose's steps (scanout.cpp).
  struct TextLook;
  struct FrameLayout {
    bool text;
    uint16_t width, height;
  };
  FrameLayout LayoutNow() const;
  void StartFrame(Frame& frame) const;
  void ShownColours(Palette& colours) const;
  uint32_t LinesPerFrameRow(const Frame& frame) const;
  void ComposeRows(Frame& frame, uint32_t from, uint32_t to) const;
  bool ComposeDarkRows(Frame& frame, uint32_t from, uint32_t to) const;
  std::array<uint8_t, 256> GraphicsColours() const;
  void ComposeGraphics(Frame& frame, uint32_t from, uint32_t to) const;
  TextLook TextLookNow() const;
  void ComposeText(Frame& frame, uint32_t from, uint32_t to) const;
  uint8_t* DrawCellLine(uint8_t* out, uint32_t ma, uint32_t line, const TextLook& look) const;

  const Clock& clock_;  // the scheduler's, read at every status poll
  Scheduler& scheduler_;
  UnmodelledNotices& unmodelled_;
  DisplayTiming timing_{};
  Picoseconds frame_start_ps_ = 0;  // a time at which line 0 began
  uint64_t retrace_count_ = 0;
  uint16_t latched_start_address_ = 0;
  Picoseconds last_status_read_ps_ = ~Picoseconds{0};
  uint8_t last_status_ = 0;
  uint32_t status_repeats_ = 0;  // reads in a row of last_status_ at that time
  std::vector<FrameObserver*> observers_;
  Frame frame_;  // the frame under way, reused from frame to frame

  // The frame of the last retrace: pending from the retrace's start until its display period
  // ends; composed (the beam on) only if some observer wanted it as that period began.
  bool frame_pending_ = false;
  bool display_under_way_ = false;  // its display period has begun
  bool beam_on_ = false;
  Picoseconds display_start_ps_ = 0;  // line 0 of the frame's display period
  Picoseconds row_ps_ = 1;            // one row of the frame: its scan lines
  uint32_t beam_rows_ = 0;            // rows composed so far
  uint32_t dac_writes_ = 0;           // to the DAC's data port, so the beam knows when to look
  uint64_t colours_mark_ = 0;         // ColoursMark() of the frame's last palette
};

}  // namespace pc::vga
