// The video BIOS's services: INT 10h dispatch, the mode set with its register tables, the data
// area, cursor, character cells, scrolling and teletype, DAC, fonts, refresh and DCC.
#include "platform/pc/video_bios.h"

#include <algorithm>

#include "platform/pc/bios_data.h"
#include "platform/pc/fonts.h"
#include "platform/pc/machine.h"
#include "platform/pc/video_rom.h"

namespace pc {

namespace {

namespace service {   // AH
constexpr uint8_t SetMode = 0x00;
constexpr uint8_t SetCursorShape = 0x01;
constexpr uint8_t SetCursor = 0x02;
constexpr uint8_t GetCursor = 0x03;
constexpr uint8_t ScrollUp = 0x06;
constexpr uint8_t ScrollDown = 0x07;
constexpr uint8_t ReadCharacter = 0x08;
constexpr uint8_t WriteCharacters = 0x09;
constexpr uint8_t Teletype = 0x0E;
constexpr uint8_t GetMode = 0x0F;
constexpr uint8_t Palette = 0x10;
constexpr uint8_t Font = 0x11;
constexpr uint8_t AlternateSelect = 0x12;
constexpr uint8_t DisplayCombination = 0x1A;
}  // namespace service

namespace palette {   // AL of AH=10h
constexpr uint8_t SetOne = 0x10;
constexpr uint8_t SetBlock = 0x12;
constexpr uint8_t GetOne = 0x15;
constexpr uint8_t GetBlock = 0x17;
}  // namespace palette

constexpr uint8_t FontInformation = 0x30;      // AL of AH=11h
constexpr uint8_t FontRom8x8 = 0x03;           // BH of AX=1130h
constexpr uint8_t FontRom8x16 = 0x06;
constexpr uint8_t RefreshControl = 0x36;       // BL of AH=12h
constexpr uint8_t RefreshOn = 0x00, RefreshOff = 0x01;
constexpr uint8_t AlternateSelectDone = 0x12;  // AL on return: the call is supported
constexpr uint8_t ReadDisplayCombination = 0x00;
constexpr uint8_t DisplayCombinationDone = 0x1A;
constexpr uint8_t VgaAnalogColour = 0x08;      // BL: active display; BH: no inactive one

constexpr uint8_t KeepMemory = 0x80;           // AL bit 7 of a mode set
constexpr uint8_t ModeNumberBits = 0x7F;
constexpr uint8_t VideoControlMemoryKept = 0x80;
constexpr uint8_t VideoControlPowerOn = 0x60;  // 256 KiB on the card, no cursor emulation off
constexpr uint8_t PageCount = 8;
constexpr uint8_t PageBits = 0x07;

constexpr uint8_t SequencerSynchronousReset = 0x01;
constexpr uint8_t ScreenOffBit = 0x20;         // sequencer clocking mode bit 5
constexpr uint8_t CrtcProtectBit = 0x80;       // CRTC 11h bit 7 guards 00h-07h
constexpr uint8_t CursorDisabledBits = 0x60;   // cursor start bits 5-6: cursor off

namespace control {   // the codes teletype acts on instead of drawing them
constexpr uint8_t Bell = 0x07, Backspace = 0x08, LineFeed = 0x0A, CarriageReturn = 0x0D;
}  // namespace control
constexpr uint8_t BlankCharacter = 0x20;
constexpr uint8_t DefaultAttribute = 0x07;     // light grey on black
constexpr uint8_t ColourXor = 0x80;            // graphics colour bit 7: XOR onto the pixels
constexpr uint8_t TeletypeColour = 0x07;

constexpr uint32_t TextGlyphStride = 32;       // bytes per character in plane 2
constexpr uint16_t GraphicsSegment = 0xA000;
constexpr uint16_t GraphicsWidth = 320;        // pixels per mode 13h line
constexpr uint8_t CellSize = 8;                // pixels per side of a mode 13h character cell

}  // namespace

VideoBios::VideoBios(Machine& machine, CardKind card) : machine_(machine), card_(card) {}

void VideoBios::PowerOn() {
  machine_.memory.LoadRom(VideoRomStart, BuildVideoRomImage());
  SetDataByte(machine_, bios_data::VideoControl, VideoControlPowerOn);
  SetMode(0x03);   // as a PC boots to the DOS prompt
}

// ---- Dispatch -----------------------------------------------------------------------------

void VideoBios::Handle(platform::Registers& regs) {
  switch (regs.ah()) {
    case service::SetMode: SetMode(regs.al()); break;
    case service::SetCursorShape: SetCursorShape(regs.ch(), regs.cl()); break;
    case service::SetCursor: SetCursorOf(regs.bh() & PageBits, Cursor{regs.dh(), regs.dl()}); break;
    case service::GetCursor: {
      const Cursor cursor = CursorOf(regs.bh() & PageBits);
      regs.dx = static_cast<uint16_t>((cursor.row << 8) | cursor.column);
      regs.cx = DataWord(machine_, bios_data::CursorShape);
      break;
    }
    case service::ScrollUp:
    case service::ScrollDown:
      Scroll(DataByte(machine_, bios_data::ActivePage), regs.ah() == service::ScrollUp, regs.al(), regs.bh(),
             Cursor{regs.ch(), regs.cl()}, Cursor{regs.dh(), regs.dl()});
      break;
    case service::ReadCharacter: regs.ax = ReadCharacter(regs.bh() & PageBits); break;
    case service::WriteCharacters: WriteCharacters(regs.bh() & PageBits, regs.al(), regs.bl(), regs.cx); break;
    case service::Teletype: TeletypeOnPage(regs.bh() & PageBits, regs.al(), regs.bl()); break;
    case service::GetMode:
      regs.set_al(static_cast<uint8_t>(mode() | (DataByte(machine_, bios_data::VideoControl) & VideoControlMemoryKept)));
      regs.set_ah(static_cast<uint8_t>(DataWord(machine_, bios_data::Columns)));
      regs.set_bh(DataByte(machine_, bios_data::ActivePage));
      break;
    case service::Palette: HandlePalette(regs); break;
    case service::Font: HandleFontInformation(regs); break;
    case service::AlternateSelect: HandleRefreshControl(regs); break;
    case service::DisplayCombination: HandleDisplayCombination(regs); break;
    default: break;
  }
}

uint8_t VideoBios::mode() const { return DataByte(machine_, bios_data::VideoMode); }

// ---- Mode set -----------------------------------------------------------------------------

void VideoBios::SetMode(uint8_t mode_and_flags) {
  const ModeParameters* parameters = FindModeParameters(mode_and_flags & ModeNumberBits);
  if (parameters == nullptr) return;
  const bool keep_memory = mode_and_flags & KeepMemory;

  machine_.vga.FinishRetrace();
  LoadRegisters(*parameters);
  if (!keep_memory) ClearDisplayMemory(parameters->text);
  if (parameters->text) LoadTextFont();
  RecordMode(*parameters, keep_memory);

  // Screen on: the attribute controller hands the palette back to the display.
  machine_.vga.attribute.expecting_index = true;
  machine_.vga.WritePort(vga::AttributeIndexPort, vga::attr::PaletteAddressSource);
  machine_.vga.RestartFrame();
}

// In the order a VGA BIOS programs the card: sequencer held in reset while the clock changes,
// CRTC unlocked first, attribute controller with the palette address source clear (the screen
// shows the border until the set is done), graphics controller, then the DAC.
void VideoBios::LoadRegisters(const ModeParameters& p) {
  vga::Vga& vga = machine_.vga;
  auto out = [&vga](uint16_t port, uint8_t value) { vga.WritePort(port, value); };

  out(vga::SequencerIndexPort, vga::seq::Reset);
  out(vga::SequencerDataPort, SequencerSynchronousReset);
  out(vga::MiscOutputWritePort, p.misc_output);
  for (uint8_t i = 1; i < p.sequencer.size(); ++i) {
    out(vga::SequencerIndexPort, i);
    out(vga::SequencerDataPort, p.sequencer[i]);
  }
  out(vga::SequencerIndexPort, vga::seq::Reset);
  out(vga::SequencerDataPort, p.sequencer[vga::seq::Reset]);

  out(vga::CrtcIndexColourPort, vga::crtc::VerticalRetraceEnd);
  out(vga::CrtcDataColourPort, static_cast<uint8_t>(vga.ReadPort(vga::CrtcDataColourPort) & ~CrtcProtectBit));
  for (uint8_t i = 0; i < p.crtc.size(); ++i) {
    out(vga::CrtcIndexColourPort, i);
    out(vga::CrtcDataColourPort, p.crtc[i]);
  }

  vga.attribute.expecting_index = true;   // what the BIOS's read of 3DAh does
  for (uint8_t i = 0; i < p.attribute.size(); ++i) {
    out(vga::AttributeIndexPort, i);
    out(vga::AttributeIndexPort, p.attribute[i]);
  }

  for (uint8_t i = 0; i < p.graphics.size(); ++i) {
    out(vga::GraphicsIndexPort, i);
    out(vga::GraphicsDataPort, p.graphics[i]);
  }

  out(vga::DacPelMaskPort, 0xFF);
  out(vga::DacWriteIndexPort, 0);
  for (const DacColour& colour : DefaultDacColours(p.palette)) {
    out(vga::DacDataPort, colour.red);
    out(vga::DacDataPort, colour.green);
    out(vga::DacDataPort, colour.blue);
  }
}

// Text: every character cell a blank in light grey on black (planes 0 and 1), planes 2 and 3
// cleared before the font goes in. Graphics: all four planes 0.
void VideoBios::ClearDisplayMemory(bool text) {
  vga::Planes& planes = machine_.vga.planes;
  planes.Fill(0);
  if (text) {
    planes.FillPlane(0, BlankCharacter);
    planes.FillPlane(1, DefaultAttribute);
  }
}

// Character map 0 of plane 2: 32 bytes per code, the glyph's 16 rows first.
void VideoBios::LoadTextFont() {
  vga::Planes& planes = machine_.vga.planes;
  for (size_t code = 0; code < fonts::GlyphCount; ++code) {
    const auto& glyph = fonts::Font8x16[code];
    const auto at = static_cast<uint32_t>(code * TextGlyphStride);
    for (uint32_t row = 0; row < TextGlyphStride; ++row) {
      planes.SetByte(2, at + row, row < glyph.size() ? glyph[row] : 0);
    }
  }
}

void VideoBios::RecordMode(const ModeParameters& p, bool memory_kept) {
  SetDataByte(machine_, bios_data::VideoMode, p.mode);
  SetDataWord(machine_, bios_data::Columns, p.columns);
  SetDataWord(machine_, bios_data::PageSize, p.page_size);
  SetDataWord(machine_, bios_data::PageStart, 0);
  for (uint8_t page = 0; page < PageCount; ++page) SetDataWord(machine_, static_cast<uint16_t>(bios_data::CursorPositions + 2 * page), 0);
  SetDataWord(machine_, bios_data::CursorShape, p.cursor_shape);
  SetDataByte(machine_, bios_data::ActivePage, 0);
  SetDataWord(machine_, bios_data::CrtcPort, vga::CrtcIndexColourPort);
  SetDataByte(machine_, bios_data::ModeSelect, p.mode_select);
  SetDataByte(machine_, bios_data::LastRow, static_cast<uint8_t>(p.rows - 1));
  SetDataWord(machine_, bios_data::CharacterHeight, p.character_height);
  const uint8_t control = DataByte(machine_, bios_data::VideoControl);
  SetDataByte(machine_, bios_data::VideoControl, static_cast<uint8_t>(memory_kept ? (control | VideoControlMemoryKept)
                                                                        : (control & ~VideoControlMemoryKept)));
}

// ---- Cursor ---------------------------------------------------------------------------------

void VideoBios::SetCursor(uint8_t row, uint8_t column) { SetCursorOf(0, Cursor{row, column}); }

// Text modes take CGA-style shapes for an 8-line cell and scale them to the font's cell as a
// VGA's cursor emulation does: 06h-07h, the underline, becomes 0Dh-0Eh of a 16-line cell.
// Shapes with the disable bits set, or that already fit the cell, go to the CRTC as they are.
void VideoBios::SetCursorShape(uint8_t start, uint8_t end) {
  SetDataWord(machine_, bios_data::CursorShape, static_cast<uint16_t>((start << 8) | end));
  if (!TextMode()) return;
  const uint8_t last_line = static_cast<uint8_t>(DataWord(machine_, bios_data::CharacterHeight) - 1);
  uint8_t crtc_start = start, crtc_end = end;
  const bool disabled = (start & CursorDisabledBits) || (end & CursorDisabledBits);
  if (!disabled && end >= start && end < 8 && last_line >= 8 && end > 3) {
    if (start + 2 < end) {
      // a tall block: from the middle (or the top) to the last line
      if (start > 2) crtc_start = static_cast<uint8_t>((last_line + 1) / 2);
      crtc_end = last_line;
    } else {
      // a thin line near the bottom: the same thickness above the last line but one
      crtc_start = static_cast<uint8_t>(start - end + last_line - 1);
      crtc_end = static_cast<uint8_t>(last_line - 1);
    }
  }
  vga::Vga& vga = machine_.vga;
  vga.WritePort(vga::CrtcIndexColourPort, vga::crtc::CursorStart);
  vga.WritePort(vga::CrtcDataColourPort, crtc_start);
  vga.WritePort(vga::CrtcIndexColourPort, vga::crtc::CursorEnd);
  vga.WritePort(vga::CrtcDataColourPort, crtc_end);
}

VideoBios::Cursor VideoBios::CursorOf(uint8_t page) const {
  const uint16_t position = DataWord(machine_, static_cast<uint16_t>(bios_data::CursorPositions + 2 * page));
  return Cursor{static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position)};
}

// The data area keeps what the caller gave; the CRTC's cursor follows the active page's.
void VideoBios::SetCursorOf(uint8_t page, Cursor cursor) {
  SetDataWord(machine_, static_cast<uint16_t>(bios_data::CursorPositions + 2 * page),
              static_cast<uint16_t>((cursor.row << 8) | cursor.column));
  if (!TextMode() || page != DataByte(machine_, bios_data::ActivePage)) return;
  const uint16_t location = static_cast<uint16_t>(CellOffset(page, cursor) / 2);
  vga::Vga& vga = machine_.vga;
  vga.WritePort(vga::CrtcIndexColourPort, vga::crtc::CursorLocationHigh);
  vga.WritePort(vga::CrtcDataColourPort, static_cast<uint8_t>(location >> 8));
  vga.WritePort(vga::CrtcIndexColourPort, vga::crtc::CursorLocationLow);
  vga.WritePort(vga::CrtcDataColourPort, static_cast<uint8_t>(location));
}

// ---- Characters -----------------------------------------------------------------------------

bool VideoBios::TextMode() const {
  const ModeParameters* parameters = FindModeParameters(mode());
  return parameters == nullptr || parameters->text;
}

// Text: two bytes per cell in the page; graphics: the cell's top-left pixel.
uint16_t VideoBios::CellOffset(uint8_t page, Cursor at) const {
  const uint16_t columns = DataWord(machine_, bios_data::Columns);
  if (TextMode()) {
    return static_cast<uint16_t>(page * DataWord(machine_, bios_data::PageSize) + (at.row * columns + at.column) * 2);
  }
  return static_cast<uint16_t>(at.row * CellSize * GraphicsWidth + at.column * CellSize);
}

void VideoBios::PutCell(uint8_t page, Cursor at, uint8_t character, uint8_t attribute, bool with_attribute) {
  const uint16_t offset = CellOffset(page, at);
  if (TextMode()) {
    machine_.WriteByte(TextBufferSegment, offset, character);
    if (with_attribute) machine_.WriteByte(TextBufferSegment, static_cast<uint16_t>(offset + 1), attribute);
    return;
  }
  const auto& glyph = fonts::Font8x8[character];
  const uint8_t colour = attribute & static_cast<uint8_t>(~ColourXor);
  for (uint16_t y = 0; y < CellSize; ++y) {
    for (uint16_t x = 0; x < CellSize; ++x) {
      const uint16_t pixel = static_cast<uint16_t>(offset + y * GraphicsWidth + x);
      const bool on = glyph[y] & (0x80 >> x);
      if (attribute & ColourXor) {
        if (on) machine_.WriteByte(GraphicsSegment, pixel, machine_.ReadByte(GraphicsSegment, pixel) ^ colour);
      } else {
        machine_.WriteByte(GraphicsSegment, pixel, on ? colour : 0);
      }
    }
  }
}

void VideoBios::CopyCell(uint8_t page, Cursor from, Cursor to) {
  const uint16_t source = CellOffset(page, from), target = CellOffset(page, to);
  if (TextMode()) {
    for (uint16_t i = 0; i < 2; ++i) {
      machine_.WriteByte(TextBufferSegment, static_cast<uint16_t>(target + i),
                         machine_.ReadByte(TextBufferSegment, static_cast<uint16_t>(source + i)));
    }
    return;
  }
  for (uint16_t y = 0; y < CellSize; ++y) {
    for (uint16_t x = 0; x < CellSize; ++x) {
      const uint16_t step = static_cast<uint16_t>(y * GraphicsWidth + x);
      machine_.WriteByte(GraphicsSegment, static_cast<uint16_t>(target + step),
                         machine_.ReadByte(GraphicsSegment, static_cast<uint16_t>(source + step)));
    }
  }
}

void VideoBios::BlankCell(uint8_t page, Cursor at, uint8_t attribute) {
  if (TextMode()) return PutCell(page, at, BlankCharacter, attribute, true);
  const uint16_t offset = CellOffset(page, at);
  for (uint16_t y = 0; y < CellSize; ++y) {
    for (uint16_t x = 0; x < CellSize; ++x) {
      machine_.WriteByte(GraphicsSegment, static_cast<uint16_t>(offset + y * GraphicsWidth + x), attribute);
    }
  }
}

// Cells from the cursor on, along the row and into the rows below; the cursor stays.
void VideoBios::WriteCharacters(uint8_t page, uint8_t character, uint8_t attribute, uint16_t count) {
  const uint8_t columns = static_cast<uint8_t>(DataWord(machine_, bios_data::Columns));
  const uint8_t rows = static_cast<uint8_t>(DataByte(machine_, bios_data::LastRow) + 1);
  Cursor at = CursorOf(page);
  for (uint16_t i = 0; i < count && at.row < rows; ++i) {
    PutCell(page, at, character, attribute, true);
    if (++at.column >= columns) {
      at.column = 0;
      ++at.row;
    }
  }
}

// AL = character, AH = attribute in text modes; in graphics the character whose 8x8 glyph the
// cell's lit pixels match (AH = 0), or 0 when none does.
uint16_t VideoBios::ReadCharacter(uint8_t page) const {
  const uint16_t offset = CellOffset(page, CursorOf(page));
  if (TextMode()) {
    const uint8_t character = machine_.ReadByte(TextBufferSegment, offset);
    const uint8_t attribute = machine_.ReadByte(TextBufferSegment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>((attribute << 8) | character);
  }
  fonts::Glyph8x8 cell{};
  for (uint16_t y = 0; y < CellSize; ++y) {
    for (uint16_t x = 0; x < CellSize; ++x) {
      if (machine_.ReadByte(GraphicsSegment, static_cast<uint16_t>(offset + y * GraphicsWidth + x)) != 0) {
        cell[y] = static_cast<uint8_t>(cell[y] | (0x80 >> x));
      }
    }
  }
  const auto match = std::find(fonts::Font8x8.begin(), fonts::Font8x8.end(), cell);
  return match == fonts::Font8x8.end() ? 0 : static_cast<uint16_t>(match - fonts::Font8x8.begin());
}

// BEL sounds nothing (no speaker), BS steps back within the row, CR and LF move the cursor;
// everything else is drawn (text: the character only, the cell keeps its attribute) and the
// cursor advances, wrapping at the last column. Past the last row the page scrolls up one row,
// the new row blank in the attribute found at the cursor.
void VideoBios::TeletypeOnPage(uint8_t page, uint8_t character, uint8_t colour) {
  const uint8_t columns = static_cast<uint8_t>(DataWord(machine_, bios_data::Columns));
  const uint8_t last_row = DataByte(machine_, bios_data::LastRow);
  Cursor cursor = CursorOf(page);
  switch (character) {
    case control::Bell: return;
    case control::Backspace:
      if (cursor.column > 0) --cursor.column;
      break;
    case control::CarriageReturn: cursor.column = 0; break;
    case control::LineFeed: ++cursor.row; break;
    default:
      PutCell(page, cursor, character, colour, !TextMode());
      if (++cursor.column >= columns) {
        cursor.column = 0;
        ++cursor.row;
      }
      break;
  }
  if (cursor.row > last_row) {
    cursor.row = last_row;
    const uint8_t attribute = TextMode() ? static_cast<uint8_t>(ReadCharacter(page) >> 8) : 0;
    Scroll(page, true, 1, attribute, Cursor{0, 0}, Cursor{last_row, static_cast<uint8_t>(columns - 1)});
  }
  SetCursorOf(page, cursor);
}

void VideoBios::Teletype(uint8_t character) { TeletypeOnPage(0, character, TeletypeColour); }

// The window's corners are clipped to the screen; `lines` of 0, or as many as the window has
// rows, blank the whole window in `attribute`.
void VideoBios::Scroll(uint8_t page, bool up, uint8_t lines, uint8_t attribute, Cursor top_left,
                       Cursor bottom_right) {
  const uint8_t last_column = static_cast<uint8_t>(DataWord(machine_, bios_data::Columns) - 1);
  const uint8_t last_row = DataByte(machine_, bios_data::LastRow);
  const uint8_t bottom = std::min(bottom_right.row, last_row);
  const uint8_t right = std::min(bottom_right.column, last_column);
  if (top_left.row > bottom || top_left.column > right) return;
  const int height = bottom - top_left.row + 1;
  if (lines == 0 || lines > height) lines = static_cast<uint8_t>(height);

  for (int step = 0; step < height; ++step) {
    const int row = up ? top_left.row + step : bottom - step;
    const int source = up ? row + lines : row - lines;
    const bool from_window = up ? source <= bottom : source >= top_left.row;
    for (uint8_t column = top_left.column; column <= right; ++column) {
      const Cursor to{static_cast<uint8_t>(row), column};
      if (from_window) {
        CopyCell(page, Cursor{static_cast<uint8_t>(source), column}, to);
      } else {
        BlankCell(page, to, attribute);
      }
    }
  }
}

// ---- Colour registers, fonts, refresh, display combination ---------------------------------

// The DAC through its ports, as the BIOS reaches it: the register is named by BL only.
void VideoBios::HandlePalette(platform::Registers& regs) {
  vga::Vga& vga = machine_.vga;
  const uint32_t block_bytes = static_cast<uint32_t>(regs.cx) * 3;
  switch (regs.al()) {
    case palette::SetOne:
      vga.WritePort(vga::DacWriteIndexPort, regs.bl());
      vga.WritePort(vga::DacDataPort, regs.dh());
      vga.WritePort(vga::DacDataPort, regs.ch());
      vga.WritePort(vga::DacDataPort, regs.cl());
      break;
    case palette::SetBlock:
      vga.WritePort(vga::DacWriteIndexPort, regs.bl());
      for (uint32_t i = 0; i < block_bytes; ++i) {
        vga.WritePort(vga::DacDataPort, machine_.ReadByte(regs.es, static_cast<uint16_t>(regs.dx + i)));
      }
      break;
    case palette::GetOne:
      vga.WritePort(vga::DacReadIndexPort, regs.bl());
      regs.set_dh(vga.ReadPort(vga::DacDataPort));
      regs.set_ch(vga.ReadPort(vga::DacDataPort));
      regs.set_cl(vga.ReadPort(vga::DacDataPort));
      break;
    case palette::GetBlock:
      vga.WritePort(vga::DacReadIndexPort, regs.bl());
      for (uint32_t i = 0; i < block_bytes; ++i) {
        machine_.WriteByte(regs.es, static_cast<uint16_t>(regs.dx + i), vga.ReadPort(vga::DacDataPort));
      }
      break;
    default: break;
  }
}

// ES:BP at the font in the ROM, CX the current mode's character height, DL its last row.
void VideoBios::HandleFontInformation(platform::Registers& regs) {
  if (regs.al() != FontInformation) return;
  uint16_t offset = 0;
  switch (regs.bh()) {
    case FontRom8x8: offset = VideoRomFont8x8Offset; break;
    case FontRom8x16: offset = VideoRomFont8x16Offset; break;
    default: return;
  }
  regs.es = VideoRomSegment;
  regs.bp = offset;
  regs.cx = DataWord(machine_, bios_data::CharacterHeight);
  regs.set_dl(DataByte(machine_, bios_data::LastRow));
}

// Refresh off or on through the sequencer's screen-off bit; memory, the other registers and
// the display's timing are not touched.
void VideoBios::HandleRefreshControl(platform::Registers& regs) {
  if (regs.bl() != RefreshControl || (regs.al() != RefreshOn && regs.al() != RefreshOff)) return;
  vga::Vga& vga = machine_.vga;
  vga.WritePort(vga::SequencerIndexPort, vga::seq::ClockingMode);
  const uint8_t clocking = vga.ReadPort(vga::SequencerDataPort);
  vga.WritePort(vga::SequencerDataPort, static_cast<uint8_t>(regs.al() == RefreshOff ? (clocking | ScreenOffBit)
                                                                                     : (clocking & ~ScreenOffBit)));
  regs.set_al(AlternateSelectDone);
}

void VideoBios::HandleDisplayCombination(platform::Registers& regs) {
  if (card_ != CardKind::Vga || regs.al() != ReadDisplayCombination) return;
  regs.set_al(DisplayCombinationDone);
  regs.set_bl(VgaAnalogColour);
  regs.set_bh(0x00);
}

}  // namespace pc
