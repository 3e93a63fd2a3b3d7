// A machine in the unchained layout for the bob tests, with pages read and written straight
// in the planes, so that what a test checks does not go through the code under test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bobs/bobs.h"
#include "display/display.h"
#include "machine_fixture.h"

namespace kaax_test {

constexpr int PageRows = 204;  // whole rows of 320 pixels in a page
constexpr int PageColumns = 320;

// Character j of row r of an art block, as its rows are stored.
inline char ArtChar(const ArtImage& art, int r, int j) {
  return static_cast<char>(art.bytes[r * ArtRowBytes + 1 + j]);
}

// Rows of art laid out as the builder reads them; every row stored with the first row's length.
inline std::vector<uint8_t> MakeArt(const std::vector<std::string>& rows) {
  std::vector<uint8_t> bytes;
  for (const std::string& row : rows) {
    bytes.push_back(static_cast<uint8_t>(rows.front().size()));
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

class BobsTest : public MachineTest {
 protected:
  void SetUp() override { InitUnchained(); }

  static uint16_t PixelOffset(int page, int x, int y) {
    return static_cast<uint16_t>(page * PageBytes + RowBytes * y + (x >> 2));
  }
  uint8_t PixelAt(int page, int x, int y) const {
    return machine.vga.planes.Byte(x & 3, PixelOffset(page, x, y));
  }
  void SetPixelAt(int page, int x, int y, uint8_t colour) {
    machine.vga.planes.SetByte(x & 3, PixelOffset(page, x, y), colour);
  }

  using Page = std::vector<uint8_t>;  // PageRows x PageColumns colour indices
  Page ReadPage(int page) {
    Page pixels(PageRows * PageColumns);
    for (int y = 0; y < PageRows; ++y)
      for (int x = 0; x < PageColumns; ++x) pixels[y * PageColumns + x] = PixelAt(page, x, y);
    return pixels;
  }
  void WritePage(int page, const Page& pixels) {
    for (int y = 0; y < PageRows; ++y)
      for (int x = 0; x < PageColumns; ++x) SetPixelAt(page, x, y, pixels[y * PageColumns + x]);
  }
  // A background in which every pixel differs from its neighbours and from the other page's.
  static Page Pattern(int page) {
    Page pixels(PageRows * PageColumns);
    for (int y = 0; y < PageRows; ++y)
      for (int x = 0; x < PageColumns; ++x)
        pixels[y * PageColumns + x] = static_cast<uint8_t>((x * 3 + y * 7 + page * 101) % 250);
    return pixels;
  }
  // `pixels` with bob art drawn at (x, y): the art's non-space characters in their colours.
  static void Paint(Page& pixels, const ArtImage& art, int x, int y, char firstChar,
                    uint8_t colourBase) {
    for (int r = 0; r < ArtRows; ++r)
      for (int j = 0; j < ArtColumns; ++j) {
        const char ch = ArtChar(art, r, j);
        if (ch != ' ')
          pixels[(y + r) * PageColumns + x + j] = static_cast<uint8_t>(colourBase + ch - firstChar);
      }
  }
};

}  // namespace kaax_test
