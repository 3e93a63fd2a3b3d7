// The bob image builder: the four shifted copies in their blocks, the cleared area around them,
// the colours of the art characters and the masks read back from the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bobs/bobs.h"
#include "bobs_fixture.h"

namespace kaax_test {
namespace {

class BuildImageTest : public BobsTest {
 protected:
  // Mask bit of pixel (j, r) of block k.
  static bool MaskBit(const BobImage& image, int k, int r, int j) {
    const int n = r * image.width + j;
    return (image.masks[k * image.maskBytes + n / 8] >> (n % 8)) & 1;
  }
};

// Blocks of 36 columns for 32-character rows: copy k starts k pixels into block k, the rest of
// the 144 x 20 area is NoPixel, and the rows around the area keep what they held.
TEST_F(BuildImageTest, DrawsFourCopiesEachShiftedIntoItsOwnBlock) {
  for (int x = 0; x < PageColumns; ++x) {
    SetPixelAt(2, x, 39, 7);
    SetPixelAt(2, x, 60, 7);
  }
  for (int x = 144; x < PageColumns; ++x) SetPixelAt(2, x, 45, 7);
  SetDrawPage(0);

  const BobImage* image = BuildImage(ArtTable[1].bytes, 20, 2, 40, 'A', 150);

  EXPECT_EQ(image->width, 36);
  EXPECT_EQ(image->rows, 20);
  EXPECT_EQ(image->page, 2);
  EXPECT_EQ(image->maskBytes, 90);
  EXPECT_EQ(image->top, 40);
  EXPECT_EQ(DrawBase, 0xA800) << "the image's page stays the draw page";
  for (int k = 0; k < 4; ++k) {
    for (int r = 0; r < 20; ++r) {
      for (int c = 0; c < 36; ++c) {
        const int j = c - k;
        const char ch = j >= 0 && j < 32 ? ArtChar(ArtTable[1], r, j) : ' ';
        const uint8_t expected = ch == ' ' ? NoPixel : static_cast<uint8_t>(150 + ch - 'A');
        ASSERT_EQ(PixelAt(2, k * 36 + c, 40 + r), expected)
            << "block " << k << " row " << r << " column " << c;
      }
    }
  }
  for (int x = 0; x < PageColumns; ++x) {
    EXPECT_EQ(PixelAt(2, x, 39), 7);
    EXPECT_EQ(PixelAt(2, x, 60), 7);
  }
  for (int x = 144; x < PageColumns; ++x) EXPECT_EQ(PixelAt(2, x, 45), 7);
}

TEST_F(BuildImageTest, MasksMarkExactlyTheBlockPixelsThatAreNotNoPixel) {
  const BobImage* image = BuildImage(ArtTable[0].bytes, 20, 3, 30, 'A', 60);

  for (int k = 0; k < 4; ++k)
    for (int r = 0; r < 20; ++r)
      for (int j = 0; j < 36; ++j)
        ASSERT_EQ(MaskBit(*image, k, r, j), PixelAt(3, k * 36 + j, 30 + r) != NoPixel)
            << "block " << k << " row " << r << " column " << j;
  // The art of 32 columns spans block columns k .. k + 31.
  for (int r = 0; r < 20; ++r) {
    for (int j : {0, 1, 2, 35})
      EXPECT_FALSE(MaskBit(*image, 3, r, j)) << "block 3 row " << r << " column " << j;
    for (int j : {32, 33, 34, 35})
      EXPECT_FALSE(MaskBit(*image, 0, r, j)) << "block 0 row " << r << " column " << j;
  }
}

// Art rows of n characters give blocks of the smallest multiple of 4 that is n + 3 or more, and
// masks of (rows * w + 7) div 8 bytes; four pixels left over go in the low half of the last byte.
struct SizeCase {
  int columns, rows;
  int width, maskBytes;
  uint8_t lastByteOfMask3;  // the art is all strokes, so block 3's pixels 3 .. n + 2 are set
};
const SizeCase kSizeCases[] = {
    {32, 20, 36, 90,
     0x7F},  // 720 pixels, no partial byte: the last byte is columns 28-35 of row 19
    {32, 19, 36, 86, 0x07},  // 684 pixels: the last byte holds columns 32-35 in bits 0-3
    {29, 20, 32, 80, 0xFF},  // 29 + 3 fits 32 exactly: block 3 ends with art
    {30, 2, 36, 9, 0x1F},    // 72 pixels, the last byte columns 28-35 of row 1: art up to column 32
    {1, 1, 4, 1, 0x08},      // the smallest image: pixel 3 of block 3 only
};

TEST_F(BuildImageTest, SizesBlocksAndMasksFromTheArtRowLengthAndTheRowCount) {
  int top = 0;
  for (const SizeCase& c : kSizeCases) {
    const std::vector<uint8_t> art =
        MakeArt(std::vector<std::string>(c.rows, std::string(c.columns, 'B')));
    const BobImage* image =
        BuildImage(art.data(), static_cast<uint8_t>(c.rows), 2, static_cast<int16_t>(top), 'A', 1);

    EXPECT_EQ(image->width, c.width) << c.columns << " columns";
    EXPECT_EQ(image->maskBytes, c.maskBytes) << c.columns << " x " << c.rows;
    EXPECT_EQ(image->masks[4 * image->maskBytes - 1], c.lastByteOfMask3)
        << c.columns << " x " << c.rows;
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < c.rows; ++r)
        for (int j = 0; j < c.width; ++j)
          ASSERT_EQ(MaskBit(*image, k, r, j), j >= k && j < k + c.columns)
              << c.columns << " x " << c.rows << " block " << k << " row " << r << " column " << j;
    top += c.rows;
  }
}

// Colours count from firstChar at colourBase, modulo 256; a space, and any character whose
// colour comes to 255, is no pixel and leaves its mask bit clear.
struct ColourCase {
  char firstChar;
  uint8_t colourBase;
  char ch;
  uint8_t colour;
};
const ColourCase kColourCases[] = {
    {'A', 150, 'A', 150}, {'A', 150, 'B', 151}, {'A', 60, 'L', 71},
    {'F', 30, 's', 75},   {'F', 3, 'A', 254},  // before firstChar: below colourBase, modulo 256
    {'A', 250, 'F', 255},                      // comes to NoPixel
    {'A', 150, ' ', 255},
};

TEST_F(BuildImageTest, GivesEachCharacterItsColourCountedFromTheFirstCharacter) {
  int top = 0;
  for (const ColourCase& c : kColourCases) {
    const std::vector<uint8_t> art = MakeArt({std::string(1, c.ch)});
    const BobImage* image =
        BuildImage(art.data(), 1, 3, static_cast<int16_t>(top), c.firstChar, c.colourBase);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(PixelAt(3, k * 4 + k, top), c.colour) << "'" << c.ch << "' block " << k;
      EXPECT_EQ(MaskBit(*image, k, 0, k), c.colour != NoPixel) << "'" << c.ch << "' block " << k;
    }
    ++top;
  }
}

}  // namespace
}  // namespace kaax_test
