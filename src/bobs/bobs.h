// The bobs: letter-shaped character art, the images built from it as four pre-shifted copies
// in an off-screen page with their plane masks, and the bob instances that bounce over a page.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Character art (art.cpp) --------------------------------------------------------------

constexpr uint8_t ArtRows = 20;
constexpr uint8_t ArtColumns = 32;
constexpr uint16_t ArtRowBytes = 1 + ArtColumns;  // a short string of capacity 32
constexpr uint16_t ArtImageBytes = ArtRows * ArtRowBytes;
constexpr uint8_t ArtImageCount = 5;

// 20 rows one after another, each a length byte (32) and 32 characters. A space is no pixel;
// every other character is a colour, counted from the image's first character.
struct ArtImage {
  uint8_t bytes[ArtImageBytes];
};

// The letters X, K and A, then the captions ARE / PROUD / TO and PRE / SENT. Each stroke has a
// one-pixel edge line of its own character along its top and right side.
extern const ArtImage ArtTable[ArtImageCount];

// ---- Bob images (image.cpp) ---------------------------------------------------------------

constexpr uint8_t NoPixel = 255;  // a colour the masks leave out

// One image in an off-screen page: four blocks of `width` columns side by side from column 0,
// rows top .. top + rows - 1; block k holds the art shifted k pixels right. Beside them, in main
// memory, mask k: one bit per pixel of block k, row by row, least significant bit first.
struct BobImage {
  uint8_t width;  // columns per block: a multiple of 4, at least the art's width + 3
  uint8_t rows;
  uint8_t page;       // the page that holds the four copies
  uint8_t maskBytes;  // one block's mask: (rows * width + 7) div 8
  uint8_t* masks;     // 4 * maskBytes: masks of blocks 0, 1, 2, 3 one after another
  int16_t top;        // the first page row of the image's area
};

// Draws the four copies of `rows` rows of `art` (whose first length byte is every row's
// length) into `page` from row `top`, reads them back into masks and returns the new record.
// Character ch gets colour colourBase + ch - firstChar (mod 256), a space NoPixel. Leaves
// `page` as the draw page. The area is cleared first; nothing is checked: the caller keeps it
// inside the page, the art 1..32 wide and rows * width within 2040.
BobImage* BuildImage(const uint8_t* art, uint8_t rows, uint8_t page, int16_t top, char firstChar,
                     uint8_t colourBase);

// ---- Bob instances (bob.cpp) --------------------------------------------------------------

// One bob on display pages 0 and 1, with a slot in an off-screen page for the background under
// it: the left half (width columns) for page 0, the right half for page 1.
struct Bob {
  uint8_t savePage;
  int16_t x[2];   // left pixel column of the art on page 0 and on page 1
  int16_t y[2];   // top row on page 0 and on page 1
  int16_t saveX;  // save slot's left column, a multiple of 4
  int16_t saveY;
  BobImage* image;
};

// The band MoveBob keeps a bob in: columns 0 .. 319 - width, rows 30 .. 181 - rows.
constexpr int16_t BandLeft = 0;
constexpr int16_t BandRight = 320;  // a bob's right column stays below this
constexpr int16_t BandTop = 30;
constexpr int16_t BandBottom = 181;  // a bob's row + rows stays at or below this

// MoveBob's edge flags: the bounds the move crossed before its reflection.
constexpr uint8_t LeftEdge = 1;
constexpr uint8_t TopEdge = 2;
constexpr uint8_t RightEdge = 4;
constexpr uint8_t BottomEdge = 8;

// A new bob of `image` with its save slot at (saveX, saveY) of savePage and no position yet:
// PlaceBob comes first.
Bob* CreateBob(BobImage* image, uint8_t savePage, int16_t saveX, int16_t saveY);
// Puts the bob at (x0, y0) on page 0 and (x1, y1) on page 1, saves both backgrounds and draws
// it on both pages. Positions are taken as they are; each rectangle must lie inside its page.
void PlaceBob(Bob& bob, int16_t x0, int16_t y0, int16_t x1, int16_t y1);
// Moves the bob by (dx, dy) on `page` (0 or 1), reflected back into the band once per axis,
// and redraws it there only if its position changed. Returns the edge flags of the move.
uint8_t MoveBob(Bob& bob, uint8_t page, int16_t dx, int16_t dy);

// The three latch copies of one page, 0 or 1, at the bob's position there.
void DrawBob(Bob& bob, uint8_t page);            // the art through its mask
void SaveBackground(Bob& bob, uint8_t page);     // page -> that page's slot half
void RestoreBackground(Bob& bob, uint8_t page);  // that page's slot half -> page
