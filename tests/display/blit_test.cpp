// The latch blitter as the planes show it: which groups of four pixels move, which planes a
// mask stream lets through in which order, and the registers it leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "display_fixture.h"
#include "plane_bytes.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;  // the ports as the machine names them, apart from the intro

using Planes = std::array<PlaneBytes, 4>;

class LatchBlitter : public DisplayTest {
 protected:
  // Every plane byte distinct from its neighbours and from the other planes' byte beside it.
  void FillPlanes() {
    for (int p = 0; p < 4; ++p) {
      for (uint32_t o = 0; o < pc::vga::PlaneSize; ++o)
        SetPlaneByte(p, o, static_cast<uint8_t>(o * 7 + o / 251 + p * 61));
    }
  }
  Planes planes() const {
    Planes all;
    for (int p = 0; p < 4; ++p) all[p] = CopyPlane(machine.vga.planes, p);
    return all;
  }
};

// The byte of a page's pixel within its plane; every case here stays inside the window.
uint32_t ByteOf(int page, int x, int y) {
  const uint32_t offset = static_cast<uint32_t>(page * 16384 + 80 * y + x / 4);
  EXPECT_LT(offset, pc::vga::PlaneSize) << "the case leaves the window";
  return offset;
}
uint8_t PixelOf(const Planes& planes, int page, int x, int y) {
  return planes[x & 3][ByteOf(page, x, y)];
}

struct BlitCase {
  const char* what;
  uint16_t srcPage, srcX, srcY, dstPage, dstX, dstY, width, height;
  int groupX, srcGroupX;  // leftmost destination and source pixel columns actually used
  int groups, rows;       // 4-pixel groups a row, rows
};

const BlitCase kPlainCases[] = {
    {"a bob's background save", 0, 100, 50, 3, 100, 0, 36, 20, 100, 100, 9, 20},
    {"a bob's restore", 3, 136, 30, 1, 164, 90, 36, 20, 164, 136, 9, 20},
    {"low two bits of x and width ignored", 2, 5, 3, 1, 7, 10, 38, 20, 4, 4, 9, 20},
    {"one group", 2, 16, 1, 0, 300, 199, 4, 1, 300, 16, 1, 1},
    {"width counts mod 256, height its low byte", 2, 0, 0, 1, 0, 0, 256 + 8, 256 + 3, 0, 0, 2, 3},
    {"widest and highest", 0, 0, 0, 2, 0, 0, 255, 255, 0, 0, 63, 255},
    {"under four pixels: nothing", 2, 0, 0, 0, 0, 0, 3, 5, 0, 0, 0, 5},
};

TEST_F(LatchBlitter, PlainCopyMovesWholeGroupsOfAllFourPlanesAndNothingElse) {
  for (const BlitCase& c : kPlainCases) {
    SCOPED_TRACE(c.what);
    FillPlanes();
    const Planes before = planes();
    Blit(c.srcPage, c.srcX, c.srcY, c.dstPage, c.dstX, c.dstY, c.width, c.height, nullptr);

    Planes expected = before;
    for (int row = 0; row < c.rows; ++row) {
      for (int x = 0; x < 4 * c.groups; ++x) {
        const int dstX = c.groupX + x, dstY = c.dstY + row;
        expected[dstX & 3][ByteOf(c.dstPage, dstX, dstY)] =
            PixelOf(before, c.srcPage, c.srcGroupX + x, c.srcY + row);
      }
    }
    const Planes after = planes();
    int changedBytes = 0, wrongBytes = 0;
    for (int p = 0; p < 4; ++p) {
      for (uint32_t o = 0; o < pc::vga::PlaneSize; ++o) {
        changedBytes += after[p][o] != before[p][o];
        wrongBytes += after[p][o] != expected[p][o];
      }
    }
    EXPECT_EQ(wrongBytes, 0);
    if (c.groups == 9 && c.rows == 20) {
      EXPECT_EQ(changedBytes, 4 * 180) << "180 bytes of each plane";
    }
  }
}

// Graphics Mode comes back whole, read mode and the rest included, and the indices stay where
// the copy left them.
TEST_F(LatchBlitter, LeavesGraphicsModeAsItFoundItAndTheIndicesAtMapMaskAndGraphicsMode) {
  const std::vector<uint8_t> mask(90, 0x5A);  // groups: planes 1 and 3, then 0 and 2
  for (const uint8_t mode : {uint8_t{0x40}, uint8_t{0x4B}, uint8_t{0x02}}) {
    for (const uint8_t* stream : {static_cast<const uint8_t*>(nullptr), mask.data()}) {
      SCOPED_TRACE(testing::Message()
                   << std::hex << "mode " << int(mode) << (stream ? " masked" : " plain"));
      FillPlanes();
      const Planes before = planes();
      platform::OutPortWord(GraphicsIndexPort, static_cast<uint16_t>(GraphicsMode | (mode << 8)));
      platform::OutPort(SequencerIndexPort, 0x00);

      Blit(2, 0, 0, 0, 40, 40, 36, 20, stream);

      EXPECT_EQ(platform::InPort(SequencerIndexPort), MapMask);
      EXPECT_EQ(platform::InPort(GraphicsIndexPort), GraphicsMode);
      EXPECT_EQ(platform::InPort(SequencerDataPort), stream ? 0x05 : 0x0F)
          << "Map Mask: last nibble, or all planes";
      EXPECT_EQ(platform::InPort(GraphicsDataPort), mode);
      EXPECT_EQ(PixelOf(planes(), 0, 41, 40), PixelOf(before, 2, 1, 0))
          << "copied whatever the read mode";
    }
  }
  platform::OutPortWord(GraphicsIndexPort, static_cast<uint16_t>(GraphicsMode | (0x40 << 8)));
}

// Destination group k takes nibble k of the stream, low nibble first, on across row ends.
TEST_F(LatchBlitter, MaskedCopyTakesOneNibbleAGroupCarriedAcrossRows) {
  struct MaskCase {
    const char* what;
    uint16_t width, height;
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> planesWritten;  // per row, per group
  };
  const MaskCase cases[] = {
      {"12 x 2: the second row begins with a high nibble",
       12,
       2,
       {0x21, 0x84, 0x3C},
       {{0x1, 0x2, 0x4}, {0x8, 0xC, 0x3}}},
      {"mask byte 00h: eight pixels unchanged", 8, 1, {0x00}, {{0x0, 0x0}}},
      {"mask byte FFh: all eight written", 8, 1, {0xFF}, {{0xF, 0xF}}},
      {"mask byte 0Fh: the first four only", 8, 1, {0x0F}, {{0xF, 0x0}}},
      {"odd group count: the last high nibble unused", 12, 1, {0x9A, 0x06}, {{0xA, 0x9, 0x6}}},
      {"mixed planes of one group", 4, 3, {0x6A, 0x01}, {{0xA}, {0x6}, {0x1}}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.what);
    FillPlanes();
    const Planes before = planes();
    // The stream alone in its own block: a read past its end would be caught by the sanitizers.
    const std::vector<uint8_t> stream = c.stream;
    Blit(3, 20, 5, 1, 200, 100, c.width, c.height, stream.data());
    const Planes after = planes();

    int wrong = 0;
    for (int row = 0; row < c.height; ++row) {
      for (int group = 0; group < c.width / 4; ++group) {
        for (int p = 0; p < 4; ++p) {
          const int x = 200 + 4 * group + p, y = 100 + row;
          const bool written = (c.planesWritten[row][group] >> p) & 1;
          const uint8_t want =
              written ? PixelOf(before, 3, 20 + 4 * group + p, 5 + row) : PixelOf(before, 1, x, y);
          wrong += PixelOf(after, 1, x, y) != want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    const uint8_t lastGroup = c.planesWritten.back().back();
    EXPECT_EQ(ReadRegister(SequencerIndexPort, MapMask), lastGroup) << "left at the last nibble";
  }
}

TEST_F(LatchBlitter, AnAllOnesMaskGivesThePlainCopy) {
  FillPlanes();
  const std::vector<uint8_t> ones(90, 0xFF);
  const Planes start = planes();
  Blit(2, 72, 0, 0, 6, 60, 36, 20, ones.data());
  const Planes masked = planes();
  for (int p = 0; p < 4; ++p) SetPlane(machine.vga.planes, p, start[p]);
  Blit(2, 72, 0, 0, 6, 60, 36, 20, nullptr);
  EXPECT_TRUE(planes() == masked);
  EXPECT_FALSE(masked == start);
}

// After any copy the pixel path works as before: write mode 0 for PutPixel, read mode 0 for
// GetPixel, which read back the pixels the copy moved.
TEST_F(LatchBlitter, PixelAccessRightAfterACopySeesTheCopiedPixels) {
  const uint8_t mask[2] = {0x3C, 0x0F};  // groups: planes 2-3, planes 0-1, all, none
  for (const uint8_t* stream :
       {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(mask)}) {
    SCOPED_TRACE(stream ? "masked" : "plain");
    FillPlanes();
    const Planes before = planes();
    Blit(2, 40, 7, 0, 60, 33, 16, 1, stream);
    SetDrawPage(0);
    for (int16_t x = 60; x < 76; ++x) {
      const int group = (x - 60) / 4;
      const uint8_t nibble = stream ? ((group == 0) ? 0xC
                                       : group == 1 ? 0x3
                                       : group == 2 ? 0xF
                                                    : 0x0)
                                    : 0xF;
      const bool written = (nibble >> (x & 3)) & 1;
      EXPECT_EQ(GetPixel(x, 33),
                written ? PixelOf(before, 2, x - 20, 7) : PixelOf(before, 0, x, 33))
          << "x " << x;
    }
    PutPixel(61, 33, 0x99);
    EXPECT_EQ(GetPixel(61, 33), 0x99);
    EXPECT_EQ(PixelOf(planes(), 0, 60, 33),
              stream ? PixelOf(before, 0, 60, 33) : PixelOf(before, 2, 40, 7))
        << "the other planes of the byte keep the copy";
  }
}

}  // namespace
}  // namespace kaax_test
