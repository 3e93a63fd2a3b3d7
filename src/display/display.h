// The planar display: the unchained four-page layout with its pixel access, page flips, retrace
// waits and colour registers; hardware scrolling; the latch blitter. Registers and ports live here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// ---- Ports ---------------------------------------------------------------------------------

constexpr uint16_t AttributeIndex = 0x3C0;  // Attribute Controller: index and data, by flip-flop
constexpr uint16_t SequencerIndex = 0x3C4;  // Sequencer address port; data at 0x3C5
constexpr uint16_t SequencerData = 0x3C5;
constexpr uint16_t GraphicsIndex = 0x3CE;  // Graphics Controller address port; data at 0x3CF
constexpr uint16_t GraphicsData = 0x3CF;
constexpr uint16_t CrtcIndex = 0x3D4;  // CRT Controller, always at the colour ports
constexpr uint16_t CrtcData = 0x3D5;
constexpr uint16_t InputStatus = 0x3DA;  // Input Status 1; a read resets the attribute flip-flop

// ---- Register indices and their bits -------------------------------------------------------

constexpr uint8_t MapMask = 0x02;  // Sequencer: planes enabled for CPU writes, bits 0-3
constexpr uint8_t AllPlanes = 0x0F;
constexpr uint8_t MemoryMode = 0x04;      // Sequencer
constexpr uint8_t OddEvenDisable = 0x04;  //   bit 2: plain planar addressing
constexpr uint8_t Chain4 = 0x08;          //   bit 3: address bits 0-1 pick the plane

constexpr uint8_t ReadMapSelect = 0x04;  // Graphics Controller: plane read in read mode 0
constexpr uint8_t GraphicsMode = 0x05;   // Graphics Controller
constexpr uint8_t WriteModeBits = 0x03;  //   bits 0-1: write mode
constexpr uint8_t WriteMode1 = 0x01;     //   write mode 1: a write stores the four latches
constexpr uint8_t HostOddEven = 0x10;    //   bit 4
constexpr uint8_t Miscellaneous = 0x06;  // Graphics Controller
constexpr uint8_t ChainOddEven = 0x02;   //   bit 1

constexpr uint8_t StartAddressHigh = 0x0C;  // CRTC: display start, taken over at retrace start
constexpr uint8_t StartAddressLow = 0x0D;
constexpr uint8_t UnderlineLocation = 0x14;  // CRTC
constexpr uint8_t DoubleWordMode = 0x40;     //   bit 6: double-word addressing
constexpr uint8_t ModeControl = 0x17;        // CRTC
constexpr uint8_t ByteMode = 0x40;           //   bit 6: byte (not word) addressing

constexpr uint8_t VerticalRetrace = 0x08;  // Input Status 1 bit 3: in the vertical retrace

constexpr uint8_t HorizontalPelPanning = 0x13;  // Attribute index, bit 5 clear: display off
constexpr uint8_t DisplayOn = 0x20;  // Attribute index bit 5: the palette drives the screen

// ---- Display memory ------------------------------------------------------------------------

constexpr uint16_t VideoSegment = 0xA000;  // the 64 KB window; offset o is byte o of each plane
constexpr uint16_t PageSegments = 0x0400;  // one page, 16384 bytes, in paragraphs
constexpr uint16_t PageBytes = 16384;
constexpr uint16_t RowBytes = 80;           // bytes per plane in one row of 320 pixels
constexpr uint8_t StartHighPerPage = 0x40;  // start address high byte of page p: p * 40h

// The byte of pixel (x, y) within a page, the same in every plane: 80 * y + x / 4, kept to 16
// bits like the 8086's multiply, so a pixel off the page lands where it would on the card.
inline uint16_t PixelOffset(uint16_t x, uint16_t y) {
  return static_cast<uint16_t>(RowBytes * y + x / 4);
}

// Index and value in one 16-bit write: index to the index port, value to the data port.
inline void WriteRegister(uint16_t indexPort, uint8_t index, uint8_t value) {
  platform::OutPortWord(indexPort, static_cast<uint16_t>(index | (value << 8)));
}

// ---- Video BIOS and BIOS data area ---------------------------------------------------------

constexpr uint8_t VideoBios = 0x10;          // INT 10h
constexpr uint8_t TextMode80x25 = 0x03;      // platform::TextMode: 80x25 colour text, DOS's mode
constexpr uint16_t SetMode13h = 0x0013;      // AX: mode 13h, 320x200 in 256 colours, chained
constexpr uint16_t SetOneColour = 0x1010;    // AX: BX = register, DH/CH/CL = red/green/blue
constexpr uint16_t SetColourBlock = 0x1012;  // AX: BX = first, CX = count, ES:DX = the table
constexpr uint16_t RefreshOff = 0x1201;      // AX with BL = RefreshControl
constexpr uint16_t RefreshOn = 0x1200;
constexpr uint16_t RefreshControl = 0x0036;    // BX: the refresh control subfunction
constexpr uint16_t BiosDisplayStart = 0x044E;  // word at 0000:044E (0040:004E): display start

// ---- Unchained display (display.cpp) -------------------------------------------------------

// Window segment of the draw page: A000h, A400h, A800h or AC00h.
extern uint16_t DrawBase;

// Mode 13h, then unchained: four planes, four pages of 320x200, byte addressing. Clears all
// display memory and selects page 0 for drawing. Call once, before any other display routine.
void InitUnchained();
// Writes one pixel of the draw page. Selects the pixel's plane through the Map Mask and leaves
// it selected; no clipping, no waiting: callers keep 80 * y + x / 4 inside the page.
void PutPixel(int16_t x, int16_t y, uint8_t colour);
// Reads one pixel of the draw page through Read Map Select, which stays at that plane.
// Relies on read mode 0; no clipping.
uint8_t GetPixel(int16_t x, int16_t y);
// Selects the page PutPixel and GetPixel address; only the low 8 bits of page count.
void SetDrawPage(uint16_t page);
// Puts a page on display: writes only the start address high byte, then waits for the next
// retrace to begin, from which on the page is shown and the other can be drawn on unseen.
void ShowPage(uint16_t page);
// Return as a vertical retrace begins / as one ends; inside that state, they wait for the next.
void WaitRetraceStart();
void WaitRetraceEnd();
// One colour register through the video BIOS, which names the register by BX's low byte.
void SetColour(uint16_t index, uint8_t red, uint8_t green, uint8_t blue);
// A block of colour registers from count * 3 bytes of red, green, blue.
void SetPaletteBlock(uint16_t first, uint16_t count, const uint8_t* table);
// Screen dark and back through the video BIOS; memory, registers and retrace timing run on.
void ScreenOff();
void ScreenOn();

// ---- Hardware scrolling (scroll.cpp) -------------------------------------------------------

extern uint16_t ScrollX;  // view's left pixel in display memory
extern uint16_t ScrollY;  // view's top, in units of 160 bytes (two rows)
extern uint8_t PanValue;  // pel panning of the last scroll: (ScrollX mod 4) * 2

// Moves the view to start at pixel x of row 2 * y of display memory, counted from page 0.
void ScrollTo(uint16_t x, uint16_t y);
void ScrollDown();  // one step down; refused at the bottom
void ScrollUp();    // one step up; nothing at the top

// ---- Latch blitter (blit.cpp) --------------------------------------------------------------

// Copies a rectangle of 4-pixel groups between pages through the latches, plain or masked.
void Blit(uint16_t srcPage, uint16_t srcX, uint16_t srcY, uint16_t dstPage, uint16_t dstX,
          uint16_t dstY, uint16_t width, uint16_t height, const uint8_t* mask);
