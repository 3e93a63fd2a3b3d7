// The video BIOS's text services: cursor shape and position, the character cells of a page in
// text and in mode 13h, characters written and read, teletype and scrolling.
#include "platform/pc/video_bios.h"

#include <algorithm>

#include "platform/pc/bios_data.h"
#include "platform/pc/fonts.h"
#include "platform/pc/machine.h"
#include "platform/pc/video_rom.h"

namespace pc {

namespace {

constexpr uint8_t CursorDisabledBits = 0x60;  // cursor start bits 5-6: cursor off

namespace control {  // the codes teletype acts on instead of drawing them
constexpr uint8_t Bell = 0x07, Backspace = 0x08, LineFeed = 0x0A, CarriageReturn = 0x0D;
}  // namespace control
constexpr uint8_t ColourXor = 0x80;  // graphics colour bit 7: XOR onto the pixels
constexpr uint8_t TeletypeColour = 0x07;

constexpr uint16_t GraphicsSegment = 0xA000;
constexpr uint16_t GraphicsWidth = 320;  // pixels per mode 13h line
constexpr uint8_t CellSize = 8;          // pixels per side of a mode 13h character cell

}  // namespace

// ---- Cursor ---------------------------------------------------------------------------------

void VideoBios::SetCursor(uint8_t row, uint8_t column) { SetCursorOf(0, Cursor{row, column}); }

// Text modes take CGA-style shapes for an 8-line cell and scale them to the font's cell as a
// VGA's cursor emulation does: 06h-07h, the underline, becomes 0Dh-0Eh of a 16-line cell.
// Shapes with the disable bits set, or that already fit the cell, go to the CRTC as they are.
void VideoBios::SetCursorShape(uint8_t start, uint8_t end) {
  SetDataWord(machine_, bios_data::CursorShape, static_cast<uint16_t>((start << 8) | end));
  if (!TextMode()) return;
  const uint8_t last_line =
      static_cast<uint8_t>(DataWord(machine_, bios_data::CharacterHeight) - 1);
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
  const uint16_t position =
      DataWord(machine_, static_cast<uint16_t>(bios_data::CursorPositions + 2 * page));
  return Cursor{static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position)};
}

// DX the position of page `page`, CX the shape as the data area keeps it.
void VideoBios::ReportCursor(uint8_t page, platform::Registers& regs) {
  const Cursor cursor = CursorOf(page);
  regs.dx = static_cast<uint16_t>((cursor.row << 8) | cursor.column);
  regs.cx = DataWord(machine_, bios_data::CursorShape);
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
    const uint16_t page_size = DataWord(machine_, bios_data::PageSize);
    return static_cast<uint16_t>(page * page_size + (at.row * columns + at.column) * 2);
  }
  return static_cast<uint16_t>(at.row * CellSize * GraphicsWidth + at.column * CellSize);
}

void VideoBios::PutCell(uint8_t page, Cursor at, uint8_t character, uint8_t attribute,
                        bool with_attribute) {
  const uint16_t offset = CellOffset(page, at);
  if (TextMode()) {
    machine_.WriteByte(TextBufferSegment, offset, character);
    if (with_attribute)
      machine_.WriteByte(TextBufferSegment, static_cast<uint16_t>(offset + 1), attribute);
    return;
  }
  const auto& glyph = fonts::Font8x8[character];
  const uint8_t colour = attribute & static_cast<uint8_t>(~ColourXor);
  for (uint16_t y = 0; y < CellSize; ++y) {
    for (uint16_t x = 0; x < CellSize; ++x) {
      const uint16_t pixel = static_cast<uint16_t>(offset + y * GraphicsWidth + x);
      const bool on = glyph[y] & (0x80 >> x);
      if (attribute & ColourXor) {
        if (on)
          machine_.WriteByte(GraphicsSegment, pixel,
                             machine_.ReadByte(GraphicsSegment, pixel) ^ colour);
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
      machine_.WriteByte(GraphicsSegment, static_cast<uint16_t>(offset + y * GraphicsWidth + x),
                         attribute);
    }
  }
}

// Cells from the cursor on, along the row and into the rows below; the cursor stays.
void VideoBios::WriteCharacters(uint8_t page, uint8_t character, uint8_t attribute,
                                uint16_t count) {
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
    const uint8_t attribute =
        machine_.ReadByte(TextBufferSegment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>((attribute << 8) | character);
  }
  fonts::Glyph8x8 cell{};
  for (uint16_t y = 0; y < CellSize; ++y) {
    for (uint16_t x = 0; x < CellSize; ++x) {
      if (machine_.ReadByte(GraphicsSegment,
                            static_cast<uint16_t>(offset + y * GraphicsWidth + x)) != 0) {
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
    Scroll(page, true, 1, attribute, Cursor{0, 0},
           Cursor{last_row, static_cast<uint8_t>(columns - 1)});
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

}  // namespace pc
