// The picture loader: a 256-colour PCX file drawn pixel by pixel onto the draw page at the
// caller's place, and its palette loaded into all 256 colour registers.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- PCX picture (picture.cpp) ------------------------------------------------------------

constexpr uint16_t PcxHeaderBytes = 128;
constexpr uint8_t PcxManufacturer = 10;    // header byte 0
constexpr uint8_t PcxBitsPerPixel = 8;     // header byte 3: one byte per pixel, one plane
constexpr int PcxBytesPerLineAt = 66;      // header word: a row's bytes, padding included
constexpr uint16_t PcxBlockBytes = 2048;   // pixel data is read in blocks of this size
constexpr uint16_t PcxPaletteBytes = 769;  // the marker, then 256 entries of red, green, blue
constexpr uint8_t PcxPaletteMarker = 12;

// Draws the picture in file `name` with its top-left pixel at (x0, y0) of the draw page and
// loads its palette. A file that is not an 8-bit PCX (or is shorter than its header) is closed
// and nothing happens. Pixels that would leave the draw page are dropped (right of a row's end,
// or past the page's last byte: rows 200-203 are the page's and are drawn), a row's padding
// bytes (past the width, up to the header's bytes per line) are decoded and not drawn, and a
// run that crosses a row end goes on in the next row. A file that cannot be opened for reading
// and writing ends the program with two lines in text mode and exit code 0; a palette block
// the file is too short for is run-time error 100.
void LoadPicture(const char* name, uint16_t x0, uint16_t y0);
