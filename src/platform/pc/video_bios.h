// The video BIOS (INT 10h) of the emulated card: mode sets, cursor, scrolling, teletype,
// colour registers, the font pointers, refresh control and the display-combination code.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/pc/unserved.h"
#include "platform/platform.h"

namespace pc {

class Machine;
struct ModeParameters;

enum class CardKind {
  Vga,  // answers the display-combination call (AX=1A00h) with AL=1Ah, BL=08h
  Ega,  // a card without that call: AL comes back unchanged, and nothing is noted of it
};

// The video BIOS's part of the BIOS data area (segment 0040h).
namespace bios_data {
constexpr uint16_t VideoMode = 0x49;  // byte: the mode last set
constexpr uint16_t Columns = 0x4A;    // word: character columns
constexpr uint16_t PageSize = 0x4C;   // word: bytes per display page
constexpr uint16_t PageStart = 0x4E;  // word: display start in bytes (also written by scrolling)
constexpr uint16_t CursorPositions = 0x50;  // 8 words, one per page: column low byte, row high
constexpr uint16_t CursorShape = 0x60;      // word: end line low byte, start line high
constexpr uint16_t ActivePage = 0x62;       // byte
constexpr uint16_t CrtcPort = 0x63;         // word: 3D4h
constexpr uint16_t ModeSelect = 0x65;       // byte: the CGA mode-select value of the mode
constexpr uint16_t LastRow = 0x84;          // byte: character rows - 1
constexpr uint16_t CharacterHeight = 0x85;  // word: scan lines per character
constexpr uint16_t VideoControl = 0x87;     // byte: bit 7 set when the last mode set kept memory
}  // namespace bios_data

// Served, by AH (AX where the sub-function counts); anything else leaves the registers as
// they were, as a BIOS without the function does, and is noted once in machine.unmodelled as
// "INT 10h AH=0Bh", "INT 10h AH=00h AL=12h" (a mode number, bit 7 aside), "INT 10h AX=1000h",
// "INT 10h AX=1130h BH=07h", "INT 10h AH=12h BL=10h" or "INT 10h AH=12h BL=36h AL=02h":
//   00h set mode: 03h (80x25 colour text) and 13h (320x200, 256 colours); AL bit 7 keeps display
//       memory. Other mode numbers are ignored: card and data area stay as they are.
//   01h cursor shape (CGA-style start/end lines, scaled to the 16-line cell as a VGA does),
//   02h/03h set and get the cursor of page BH, 06h/07h scroll the active page's window up or
//   down (AL=0 clears it), 08h read, 09h write character and attribute at page BH's cursor,
//   0Eh teletype, 0Fh get mode.
//   1010h/1012h set one or a block of DAC registers, 1015h/1017h read them back.
//   1130h font information, BH=03h the 8x8 font, BH=06h the 8x16 font.
//   12h BL=36h refresh control, 1A00h display combination (VGA only).
// In mode 13h the character services draw the ROM's 8x8 font in 8x8-pixel cells, as a VGA
// BIOS does: BL is the colour (bit 7 XORs), the background is colour 0.
class VideoBios {
 public:
  // Dispatch (video_bios.cpp).
  VideoBios(Machine& machine, CardKind card);
  void Handle(platform::Registers& regs);  // INT 10h with the caller's registers

  // Power-on and mode set (video_bios_mode.cpp). SetMode, SetCursor and Teletype are what the
  // DOS console is built from, also reachable through Handle.
  void PowerOn();              // the ROM image (fonts), text mode 3, cursor 0,0
  void SetMode(uint8_t mode);  // AH=00h; AL bit 7 keeps memory
  uint8_t mode() const;        // from the BIOS data area

  // Text (video_bios_text.cpp).
  void SetCursor(uint8_t row, uint8_t column);  // AH=02h, page 0
  void Teletype(uint8_t character);             // AH=0Eh, page 0, colour 07h in graphics

 private:
  struct Cursor {
    uint8_t row, column;
  };
  // What a mode set and scrolling leave in a text cell: a space, light grey on black.
  static constexpr uint8_t BlankCharacter = 0x20;
  static constexpr uint8_t DefaultAttribute = 0x07;

  // Dispatch (video_bios.cpp).
  void NoteUnserved(std::initializer_list<FunctionRegister> registers);  // as INT 10h and these

  // Mode set (video_bios_mode.cpp).
  void ReportMode(platform::Registers& regs);  // AH=0Fh
  void LoadRegisters(const ModeParameters& parameters);
  void ClearDisplayMemory(bool text);
  void LoadTextFont();
  void RecordMode(const ModeParameters& parameters, bool memory_kept);

  // Cursor, the character cells of a page (text buffer bytes, or 8x8 blocks of mode 13h
  // pixels), characters, teletype and scrolling (video_bios_text.cpp).
  void SetCursorShape(uint8_t start, uint8_t end);  // AH=01h
  Cursor CursorOf(uint8_t page) const;
  void ReportCursor(uint8_t page, platform::Registers& regs);  // AH=03h
  void SetCursorOf(uint8_t page, Cursor cursor);               // AH=02h
  bool TextMode() const;
  uint16_t CellOffset(uint8_t page, Cursor at) const;
  void PutCell(uint8_t page, Cursor at, uint8_t character, uint8_t attribute, bool with_attribute);
  void CopyCell(uint8_t page, Cursor from, Cursor to);
  void BlankCell(uint8_t page, Cursor at, uint8_t attribute);
  void WriteCharacters(uint8_t page, uint8_t character, uint8_t attribute,
                       uint16_t count);                                  // AH=09h
  uint16_t ReadCharacter(uint8_t page) const;                            // AH=08h
  void TeletypeOnPage(uint8_t page, uint8_t character, uint8_t colour);  // AH=0Eh
  void Scroll(uint8_t page, bool up, uint8_t lines, uint8_t attribute, Cursor top_left,
              Cursor bottom_right);

  // Colour registers (video_bios_palette.cpp).
  void HandlePalette(platform::Registers& regs);  // AH=10h

  // Font pointers, refresh control, display combination (video_bios_information.cpp).
  void HandleFontInformation(platform::Registers& regs);     // AH=11h
  void HandleRefreshControl(platform::Registers& regs);      // AH=12h
  void HandleDisplayCombination(platform::Registers& regs);  // AH=1Ah

  Machine& machine_;
  CardKind card_;
};

}  // namespace pc
