// The icon: the K of the show's art table, in the first letter's own colours, scaled by whole
// multiples where it fits and by area majority below, centred on a rounded tile.
#include "icon.h"

#include <algorithm>
#include <array>

#include "bobs/bobs.h"
#include "picture_colours.h"

namespace kaaxtool {

namespace {

constexpr uint8_t KArt = 1;            // the art table's K block
constexpr char BodyCharacter = 'B';    // its strokes
constexpr char EdgeCharacter = 'A';    // its edge line on top and right
constexpr Rgb TileColour{20, 20, 60};  // the night sky behind the show's bobs
constexpr int TileRadiusDivisor = 6;   // corner radius: a sixth of the size
constexpr int LetterShareEighths = 7;  // the letter spans at most 7/8 of the tile's width

enum class Cell : uint8_t { Empty, Edge, Body };

Cell ArtCell(int column, int row) {
  const char c = static_cast<char>(ArtTable[KArt].bytes[row * ArtRowBytes + 1 + column]);
  if (c == BodyCharacter) return Cell::Body;
  if (c == EdgeCharacter) return Cell::Edge;
  return Cell::Empty;
}

// What the art shows in the block [x0, x1) x [y0, y1) of its cells, in 1/size-th units scaled
// by `scale_denominator`: the kind covering most of it, the body winning ties so strokes stay.
Cell MajorityCell(int x0, int x1, int y0, int y1, int denominator) {
  std::array<int, 3> area{};
  for (int row = 0; row < ArtRows; ++row) {
    const int top = std::max(y0, row * denominator), bottom = std::min(y1, (row + 1) * denominator);
    if (bottom <= top) continue;
    for (int column = 0; column < ArtColumns; ++column) {
      const int left = std::max(x0, column * denominator),
                right = std::min(x1, (column + 1) * denominator);
      if (right > left)
        area[static_cast<size_t>(ArtCell(column, row))] += (right - left) * (bottom - top);
    }
  }
  if (area[2] >= area[1] && area[2] >= area[0]) return Cell::Body;
  return area[1] >= area[0] ? Cell::Edge : Cell::Empty;
}

bool InsideRoundedTile(int x, int y, int size) {
  const int radius = size / TileRadiusDivisor;
  const int cx = std::clamp(x, radius, size - 1 - radius);
  const int cy = std::clamp(y, radius, size - 1 - radius);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

Rgb ShowColourAt(std::string_view role) {
  for (const ShowColour& colour : ShowColours) {
    if (colour.role == role) return colour.colour;
  }
  return Rgb{255, 255, 255};
}

}  // namespace

IconImage DrawIcon(int size) {
  size = std::clamp(size, SmallestIconSize, LargestIconSize);
  const Rgb body = ShowColourAt("first letter, body");
  const Rgb edge = ShowColourAt("first letter, edge");
  // The letter's width in icon pixels: a whole multiple of the art where one fits, else the
  // largest width that fits, sampled by area.
  const int room = size * LetterShareEighths / 8;
  const int scale = room / ArtColumns;
  const int letter_width = scale >= 1 ? scale * ArtColumns : room;
  const int letter_height = letter_width * ArtRows / ArtColumns;
  const int left = (size - letter_width) / 2, top = (size - letter_height) / 2;

  IconImage icon{size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0)};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      if (!InsideRoundedTile(x, y, size)) continue;
      Rgb colour = TileColour;
      const int lx = x - left, ly = y - top;
      if (lx >= 0 && lx < letter_width && ly >= 0 && ly < letter_height) {
        // Icon pixel (lx, ly) covers [lx, lx + 1) of the letter's width, which is ArtColumns
        // cells: in units of 1 / letter_width of a cell, [lx * 32, (lx + 1) * 32).
        const Cell cell = MajorityCell(lx * ArtColumns, (lx + 1) * ArtColumns, ly * ArtColumns,
                                       (ly + 1) * ArtColumns, letter_width);
        if (cell == Cell::Body) colour = body;
        if (cell == Cell::Edge) colour = edge;
      }
      uint8_t* pixel = &icon.pixels[(static_cast<size_t>(y) * size + x) * 4];
      pixel[0] = colour.red;
      pixel[1] = colour.green;
      pixel[2] = colour.blue;
      pixel[3] = 255;
    }
  }
  return icon;
}

}  // namespace kaaxtool
