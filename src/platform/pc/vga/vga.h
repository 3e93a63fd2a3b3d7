// The VGA card: its register units, the four planes behind the CPU window, and the display's
// timing and scan-out. Each unit lives in its own file; this header is the table of contents.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/frame.h"
#include "platform/pc/scheduler.h"

namespace pc {
class UnmodelledNotices;
}  // namespace pc

namespace pc::vga {

// ---- Ports --------------------------------------------------------------------------------

constexpr uint16_t AttributeIndexPort = 0x3C0;   // index and data, alternately (flip-flop)
constexpr uint16_t AttributeReadPort = 0x3C1;    // data of the selected attribute register
constexpr uint16_t MiscOutputWritePort = 0x3C2;  // write: misc output; read: input status 0
constexpr uint16_t InputStatus0Port = 0x3C2;
constexpr uint16_t SequencerIndexPort = 0x3C4;
constexpr uint16_t SequencerDataPort = 0x3C5;
constexpr uint16_t DacPelMaskPort = 0x3C6;
constexpr uint16_t DacReadIndexPort = 0x3C7;  // write: read index; read: DAC state
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;
constexpr uint16_t FeatureControlReadPort = 0x3CA;
constexpr uint16_t MiscOutputReadPort = 0x3CC;
constexpr uint16_t GraphicsIndexPort = 0x3CE;
constexpr uint16_t GraphicsDataPort = 0x3CF;
constexpr uint16_t CrtcIndexColourPort = 0x3D4;  // 3B4h when misc output bit 0 is clear
constexpr uint16_t CrtcDataColourPort = 0x3D5;
constexpr uint16_t InputStatus1ColourPort = 0x3DA;
constexpr uint16_t CrtcIndexMonoPort = 0x3B4;
constexpr uint16_t CrtcDataMonoPort = 0x3B5;
constexpr uint16_t InputStatus1MonoPort = 0x3BA;

constexpr uint8_t OpenBus = 0xFF;  // what a port or address without a device reads

// Input status 1 bits.
constexpr uint8_t StatusDisplayDisabled = 0x01;  // bit 0: outside the display period
constexpr uint8_t StatusVerticalRetrace = 0x08;  // bit 3: in the vertical retrace

// ---- Misc output (vga.cpp) ----------------------------------------------------------------

struct MiscOutput {
  bool colour_io = true;       // bit 0: CRTC and status at 3Dxh (else 3Bxh)
  bool ram_enable = true;      // bit 1
  uint8_t clock_select = 0;    // bits 2-3: 0 = 25.175 MHz, 1 = 28.322 MHz
  bool odd_even_page = false;  // bit 5: not modelled beyond read-back
  uint8_t sync_polarity = 0;   // bits 6-7: not modelled beyond read-back

  uint8_t Read() const;
  void Write(uint8_t value);
};

// ---- Sequencer (sequencer.cpp) ------------------------------------------------------------

namespace seq {
constexpr uint8_t Reset = 0x00;
// bit 0: 8-dot characters, bit 3: half dot clock, bit 5: screen off
constexpr uint8_t ClockingMode = 0x01;
constexpr uint8_t MapMask = 0x02;  // bits 0-3: planes enabled for CPU writes
constexpr uint8_t CharacterMapSelect = 0x03;
constexpr uint8_t MemoryMode = 0x04;  // bit 1: extended memory, bit 2: odd/even off, bit 3: chain 4
}  // namespace seq

// Each register unit notes the indices it has no register behind on the machine's notices of
// what it does not model.
struct Sequencer {
  explicit Sequencer(UnmodelledNotices& unmodelled) : unmodelled_(unmodelled) {}

  uint8_t index = 0;                  // 3C4h, bits 0-2
  uint8_t reset = 0x03;               // 00h: both resets inactive (not modelled beyond read-back)
  bool eight_dot_characters = false;  // 01h bit 0: 8-dot (else 9-dot) character clocks
  bool half_dot_clock = false;        // 01h bit 3
  bool screen_off = false;            // 01h bit 5: display dark, timing runs on
  uint8_t clocking_other_bits = 0;    // 01h bits 1, 2, 4, 6, 7: read-back only
  uint8_t map_mask = 0x0F;            // 02h
  uint8_t character_map_select = 0;   // 03h: text fonts A and B
  bool extended_memory = true;        // 04h bit 1
  bool odd_even_disabled = false;     // 04h bit 2 (0 = odd/even addressing)
  bool chain4 = false;                // 04h bit 3

  uint8_t ReadData() const;
  void WriteData(uint8_t value) {
    if (index == seq::MapMask) {
      map_mask = value & 0x0F;  // bits 4-7 ignored
      return;
    }
    WriteOtherData(value);
  }

 private:
  void WriteOtherData(uint8_t value);
  UnmodelledNotices& unmodelled_;
};

// ---- Graphics controller (graphics.cpp) ---------------------------------------------------

namespace gc {
constexpr uint8_t SetReset = 0x00;
constexpr uint8_t EnableSetReset = 0x01;
constexpr uint8_t ColourCompare = 0x02;
constexpr uint8_t DataRotate = 0x03;     // bits 0-2: rotate count, bits 3-4: logical operation
constexpr uint8_t ReadMapSelect = 0x04;  // bits 0-1: plane read in read mode 0
// bits 0-1: write mode, bit 3: read mode, bit 4: host odd/even, bits 5-6: shift
constexpr uint8_t GraphicsMode = 0x05;
// bit 0: graphics, bit 1: chain odd/even, bits 2-3: memory map
constexpr uint8_t Miscellaneous = 0x06;
constexpr uint8_t ColourDontCare = 0x07;
constexpr uint8_t BitMask = 0x08;
}  // namespace gc

enum class LogicalOperation : uint8_t { Replace = 0, And = 1, Or = 2, Xor = 3 };

struct GraphicsController {
  explicit GraphicsController(UnmodelledNotices& unmodelled) : unmodelled_(unmodelled) {}

  uint8_t index = 0;                                       // 3CEh, bits 0-3
  uint8_t set_reset = 0;                                   // 00h bits 0-3
  uint8_t enable_set_reset = 0;                            // 01h bits 0-3
  uint8_t colour_compare = 0;                              // 02h bits 0-3
  uint8_t rotate_count = 0;                                // 03h bits 0-2
  LogicalOperation operation = LogicalOperation::Replace;  // 03h bits 3-4
  uint8_t read_map = 0;                                    // 04h bits 0-1
  uint8_t write_mode = 0;                                  // 05h bits 0-1
  uint8_t read_mode = 0;                                   // 05h bit 3
  bool host_odd_even = false;                              // 05h bit 4
  uint8_t shift_mode = 0;                                  // 05h bits 5-6: 2 = 256-colour shifting
  bool graphics = false;                                   // 06h bit 0 (else alphanumeric)
  bool chain_odd_even = false;                             // 06h bit 1
  uint8_t memory_map = 0;  // 06h bits 2-3: 0 A000h 128K, 1 A000h 64K, 2 B000h 32K, 3 B800h 32K
  uint8_t colour_dont_care = 0x0F;  // 07h bits 0-3
  uint8_t bit_mask = 0xFF;          // 08h

  uint8_t ReadData() const;
  void WriteData(uint8_t value) {
    if (index == gc::ReadMapSelect) {
      read_map = value & 0x03;
      return;
    }
    WriteOtherData(value);
  }

 private:
  void WriteOtherData(uint8_t value);
  UnmodelledNotices& unmodelled_;
};

// ---- CRT controller (crtc.cpp) ------------------------------------------------------------

namespace crtc {
constexpr uint8_t HorizontalTotal = 0x00;
constexpr uint8_t HorizontalDisplayEnd = 0x01;
constexpr uint8_t HorizontalBlankStart = 0x02;
constexpr uint8_t HorizontalBlankEnd = 0x03;
constexpr uint8_t HorizontalRetraceStart = 0x04;
constexpr uint8_t HorizontalRetraceEnd = 0x05;
constexpr uint8_t VerticalTotal = 0x06;
constexpr uint8_t Overflow = 0x07;  // bit 8 (and 9) of the vertical counts
constexpr uint8_t PresetRowScan = 0x08;
constexpr uint8_t MaximumScanLine = 0x09;  // bits 0-4: lines per row - 1, bit 7: double scan
constexpr uint8_t CursorStart = 0x0A;
constexpr uint8_t CursorEnd = 0x0B;
constexpr uint8_t StartAddressHigh = 0x0C;  // taken over at the start of the vertical retrace
constexpr uint8_t StartAddressLow = 0x0D;
constexpr uint8_t CursorLocationHigh = 0x0E;
constexpr uint8_t CursorLocationLow = 0x0F;
constexpr uint8_t VerticalRetraceStart = 0x10;
constexpr uint8_t VerticalRetraceEnd = 0x11;  // bits 0-3: end, bit 7: protect 00h-07h
constexpr uint8_t VerticalDisplayEnd = 0x12;
constexpr uint8_t Offset = 0x13;             // row pitch in words
constexpr uint8_t UnderlineLocation = 0x14;  // bit 6: double-word addressing
constexpr uint8_t VerticalBlankStart = 0x15;
constexpr uint8_t VerticalBlankEnd = 0x16;
constexpr uint8_t ModeControl = 0x17;  // bit 6: byte (else word) addressing, bit 5: word wrap
constexpr uint8_t LineCompare = 0x18;
constexpr uint8_t RegisterCount = 0x19;
}  // namespace crtc

struct Crtc {
  explicit Crtc(UnmodelledNotices& unmodelled) : unmodelled_(unmodelled) {}

  uint8_t index = 0;  // 3D4h, bits 0-4
  // Horizontal timing and a few others are kept as the bytes written: the display's line
  // period comes from the horizontal total; the rest is not modelled beyond read-back.
  uint8_t horizontal_total = 0;  // 00h: character clocks per line - 5
  uint8_t horizontal_display_end = 0, horizontal_blank_start = 0, horizontal_blank_end = 0;
  uint8_t horizontal_retrace_start = 0, horizontal_retrace_end = 0;
  uint8_t preset_row_scan = 0;          // 08h: not modelled beyond read-back
  uint16_t vertical_total = 0;          // 06h + overflow bits 0, 5: lines per frame - 2
  uint16_t vertical_retrace_start = 0;  // 10h + overflow bits 2, 7
  uint8_t vertical_retrace_end = 0;  // 11h bits 0-3: retrace ends when the line's low 4 bits match
  uint8_t vertical_retrace_end_other_bits = 0;  // 11h bits 4-6: interrupt control, not modelled
  bool protect = false;               // 11h bit 7: writes to 00h-07h ignored (07h bit 4 excepted)
  uint16_t vertical_display_end = 0;  // 12h + overflow bits 1, 6: last display line
  uint16_t vertical_blank_start = 0;  // 15h + overflow bit 3 + max scan line bit 5
  uint8_t vertical_blank_end = 0;     // 16h
  uint16_t line_compare = 0x3FF;      // 18h + overflow bit 4 + max scan line bit 6
  bool double_scan = false;           // 09h bit 7
  uint8_t maximum_scan_line = 0;      // 09h bits 0-4
  uint8_t cursor_start = 0, cursor_end = 0;  // 0Ah, 0Bh (bit 5 of 0Ah: cursor off)
  uint16_t start_address = 0;                // 0Ch:0Dh as written
  uint16_t cursor_location = 0;              // 0Eh:0Fh
  uint8_t offset = 0;                        // 13h
  uint8_t underline_location = 0;            // 14h bits 0-4
  bool double_word = false;                  // 14h bit 6
  bool count_by_four = false;                // 14h bit 5: not modelled beyond read-back
  uint8_t mode_control = 0;  // 17h bits other than 6: read-back (bit 7 enables sync)
  bool byte_mode = false;    // 17h bit 6

  uint8_t ReadData() const;
  void WriteData(uint8_t value);

 private:
  void WriteFields(uint8_t value);  // the registers of several fields
  UnmodelledNotices& unmodelled_;
};

// ---- Attribute controller (attribute.cpp) -------------------------------------------------

namespace attr {
constexpr uint8_t PaletteAddressSource = 0x20;  // index bit 5: 1 = the display reads the palette
// bit 0: graphics, bit 2: line graphics, bit 3: blink, bit 6: 8-bit colour
constexpr uint8_t ModeControl = 0x10;
constexpr uint8_t OverscanColour = 0x11;
constexpr uint8_t ColourPlaneEnable = 0x12;
constexpr uint8_t HorizontalPelPanning = 0x13;
constexpr uint8_t ColourSelect = 0x14;
}  // namespace attr

struct AttributeController {
  explicit AttributeController(UnmodelledNotices& unmodelled) : unmodelled_(unmodelled) {}

  bool expecting_index = true;          // the address/data flip-flop; a 3DAh read sets it
  uint8_t index = 0;                    // bits 0-4
  bool palette_address_source = false;  // index bit 5; clear = screen shows the overscan colour
  std::array<uint8_t, 16> palette{};    // 00h-0Fh, 6 bits each
  bool graphics = false;                // 10h bit 0
  bool monochrome = false;              // 10h bit 1: not modelled beyond read-back
  bool line_graphics = false;           // 10h bit 2: column 9 repeats column 8 for C0h-DFh
  bool blink = false;                  // 10h bit 3: attribute bit 7 blinks (else bright background)
  bool panning_compatibility = false;  // 10h bit 5: not modelled beyond read-back
  bool eight_bit_colour = false;       // 10h bit 6: two 4-bit halves make one 8-bit pixel
  bool palette_bits_54_select = false;  // 10h bit 7
  uint8_t overscan_colour = 0;          // 11h
  uint8_t colour_plane_enable = 0x0F;   // 12h bits 0-3
  uint8_t pel_panning = 0;              // 13h bits 0-3
  uint8_t colour_select = 0;            // 14h bits 0-3

  uint8_t ReadIndex() const;
  uint8_t ReadData() const;
  void Write(uint8_t value);  // 3C0h: index or data, by the flip-flop

 private:
  UnmodelledNotices& unmodelled_;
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
    if (!seq.chain4 && !gc.host_odd_even && gc.read_mode == 0) {
      latch_ = words_[address & (PlaneSize - 1)];
      return Latch(gc.read_map);
    }
    return ReadThroughPipeline(address, seq, gc);
  }
  void Write(uint32_t address, uint8_t value, const Sequencer& seq, const GraphicsController& gc) {
    // The intro's standing state, inline because every pixel takes it: planar addressing and
    // a write path that passes the byte through untouched to the enabled planes.
    // The latch copy of the blitter, write mode 1, is the other hot path.
    if (!seq.chain4 && seq.odd_even_disabled) {
      uint32_t& word = words_[address & (PlaneSize - 1)];
      const uint32_t enabled = PlaneByteMask(seq.map_mask);
      if (gc.write_mode == 1) {
        word = (word & ~enabled) | (latch_ & enabled);
        return;
      }
      if (gc.write_mode == 0 && gc.enable_set_reset == 0 && gc.rotate_count == 0 &&
          gc.operation == LogicalOperation::Replace && gc.bit_mask == 0xFF) {
        word = (word & ~enabled) | (value * 0x01010101u & enabled);
        return;
      }
    }
    WriteThroughPipeline(address, value, seq, gc);
  }

 private:
  uint8_t ReadThroughPipeline(uint32_t address, const Sequencer& seq, const GraphicsController& gc);
  void WriteThroughPipeline(uint32_t address, uint8_t value, const Sequencer& seq,
                            const GraphicsController& gc);

  std::array<uint32_t, PlaneSize> words_{};
  uint32_t latch_ = 0;  // the four latches, plane p in byte p as in words_
};

// ---- Timing and scan-out (timing.cpp, scanout.cpp) ----------------------------------------
// The retrace's start and end are the card's events on the machine's scheduler.

// The vertical timing in force, in display lines, from the CRTC and the dot clock.
struct DisplayTiming {
  Picoseconds line_ps;          // one line: character clocks per line * dots each / dot clock
  uint32_t total_lines;         // lines per frame
  uint32_t display_lines;       // lines 0 .. display_lines - 1 show memory
  uint32_t retrace_start_line;  // first line with 3DAh bit 3 set
  uint32_t retrace_end_line;    // first line after the retrace

  Picoseconds frame_ps() const { return line_ps * total_lines; }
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
    } else if (port == SequencerDataPort) {
      sequencer.WriteData(value);
    } else if (port == GraphicsIndexPort) {
      graphics.index = value & 0x0F;
    } else if (port == GraphicsDataPort) {
      graphics.WriteData(value);
    } else {
      WriteOtherPort(port, value);
    }
  }

  // CPU access through the window; `address` is relative to window().base.
  MemoryWindow window() const {
    return misc.ram_enable ? MemoryMapWindows[graphics.memory_map] : MemoryWindow{0, 0};
  }
  uint8_t ReadMemory(uint32_t address) { return planes.Read(address, sequencer, graphics); }
  void WriteMemory(uint32_t address, uint8_t value) {
    planes.Write(address, value, sequencer, graphics);
  }

  // The display's time line, on the machine's clock. The card keeps one event ahead on the
  // machine's scheduler: at each retrace start the CRTC takes over the start address, at each
  // retrace end the frame is composed, so observers see every event at its own time.
  uint8_t InputStatus1();  // the 3DAh read: polling waits on the scheduler (see timing.cpp)
  Picoseconds NextStatusChange(Picoseconds after) const;  // of input status 1, after `after`
  DisplayTiming timing() const { return timing_; }
  // A mode set restarts the display's timing from the registers, at line 0 now, and schedules
  // the next retrace anew. Timing registers reprogrammed by hand take effect at the next mode
  // set (not modelled otherwise). A mode set first ends a retrace in progress, so every
  // retrace still has its frame.
  void FinishRetrace();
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

  enum Event : uint8_t { RetraceStart, RetraceEnd };
  void RunEvent(uint8_t event) override;
  void StartRetrace();
  void EndRetrace();
  Picoseconds RetracePeriod() const;
  uint32_t LineAt(Picoseconds when) const;
  uint8_t StatusAt(Picoseconds when) const;

  // Compose's steps (scanout.cpp).
  struct TextLook;
  void StartFrame(Frame& frame, bool text) const;
  bool ComposeDarkScreen(Frame& frame) const;
  std::array<uint8_t, 256> GraphicsColours() const;
  void ComposeGraphics(Frame& frame) const;
  TextLook TextLookNow() const;
  void ComposeText(Frame& frame) const;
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
  Frame frame_;  // reused between compositions
};

}  // namespace pc::vga
