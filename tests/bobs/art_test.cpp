// The character art: every block as the image builder reads it, the characters of each block and
// their roles, and where the letters and caption words lie in their blocks.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bobs/bobs.h"
#include "bobs_fixture.h"

namespace kaax_test {
namespace {

struct BlockRoles {
  int block;           // index into ArtTable
  std::string bodies;  // the characters of the strokes
  char edge;           // the character of the edge line
};
const BlockRoles kBlockRoles[] = {
    {0, "B", 'A'},    // X
    {1, "B", 'A'},    // K
    {2, "D", 'L'},    // A
    {3, "mpt", 'L'},  // ARE / PROUD / TO
    {4, "ls", 'L'},   // PRE / SENT
};

bool IsBody(const BlockRoles& roles, int r, int j) {
  if (r < 0 || r >= ArtRows || j < 0 || j >= ArtColumns) return false;
  return roles.bodies.find(ArtChar(ArtTable[roles.block], r, j)) != std::string::npos;
}

// Built as the show builds them, every block gives an image of 36-column blocks (32 + 3, to a
// multiple of 4) whose first copy holds the block's 32 x 20 characters and nothing beside them.
// Colour base 0 from character 0 makes each pixel the code of its character.
class ArtImages : public BobsTest {};

TEST_F(ArtImages, EveryBlockBuildsIntoAWholeImageOf32By20Characters) {
  for (int block = 0; block < ArtImageCount; ++block) {
    SCOPED_TRACE(testing::Message() << "block " << block);
    const auto top = static_cast<int16_t>(ArtRows * block);
    const BobImage* image = BuildImage(ArtTable[block].bytes, ArtRows, 2, top, 0, 0);

    EXPECT_EQ(image->width, 36);
    EXPECT_EQ(image->rows, ArtRows);
    for (int r = 0; r < ArtRows; ++r) {
      for (int c = 0; c < 36; ++c) {
        const char ch = c < ArtColumns ? ArtChar(ArtTable[block], r, c) : ' ';
        ASSERT_NE(ch, '\0') << "row " << r << " column " << c;
        ASSERT_EQ(PixelAt(2, c, top + r), ch == ' ' ? NoPixel : static_cast<uint8_t>(ch))
            << "row " << r << " column " << c;
      }
    }
  }
}

// The edge line lies just outside the stroke: above it, right of it and at the corner between,
// so every stroke pixel whose top or right neighbour is open carries the line there.
TEST(ArtTable, GivesEveryStrokeItsEdgeLineAlongItsTopAndRightSideAndNothingElse) {
  for (const BlockRoles& roles : kBlockRoles) {
    std::set<char> used;
    for (int r = 0; r < ArtRows; ++r) {
      for (int j = 0; j < ArtColumns; ++j) {
        const char ch = ArtChar(ArtTable[roles.block], r, j);
        used.insert(ch);
        const bool besideStroke =
            IsBody(roles, r + 1, j) || IsBody(roles, r, j - 1) || IsBody(roles, r + 1, j - 1);
        const bool edgeExpected = !IsBody(roles, r, j) && besideStroke;
        EXPECT_EQ(ch == roles.edge, edgeExpected)
            << "block " << roles.block << " row " << r << " column " << j;
        if (!IsBody(roles, r, j) && !edgeExpected) {
          EXPECT_EQ(ch, ' ') << "block " << roles.block << " row " << r << " column " << j;
        }
      }
    }
    std::set<char> expected(roles.bodies.begin(), roles.bodies.end());
    expected.insert(roles.edge);
    expected.insert(' ');
    EXPECT_EQ(used, expected) << "block " << roles.block;
  }
}

TEST(ArtTable, LettersFillTheWhole32By20Block) {
  for (int block = 0; block < 3; ++block) {
    bool top = false, bottom = false, left = false, right = false;
    for (int k = 0; k < ArtColumns; ++k) {
      top |= ArtChar(ArtTable[block], 0, k) != ' ';
      bottom |= ArtChar(ArtTable[block], ArtRows - 1, k) != ' ';
    }
    for (int k = 0; k < ArtRows; ++k) {
      left |= ArtChar(ArtTable[block], k, 0) != ' ';
      right |= ArtChar(ArtTable[block], k, ArtColumns - 1) != ' ';
    }
    EXPECT_TRUE(top && bottom && left && right) << "block " << block;
  }
}

struct WordRows {
  int block;
  char body;
  int edgeRow;  // the word's edge row; its five stroke rows follow
};
const WordRows kWordRows[] = {
    {3, 'm', 0},   // ARE
    {3, 'p', 7},   // PROUD
    {3, 't', 14},  // TO
    {4, 'l', 2},   // PRE
    {4, 's', 10},  // SENT
};

TEST(ArtTable, CaptionWordsStandInTheirRowsUnderTheirEdgeRow) {
  int wordOfRow[ArtImageCount][ArtRows];
  for (auto& rows : wordOfRow)
    for (int& w : rows) w = -1;
  for (int w = 0; w < static_cast<int>(std::size(kWordRows)); ++w)
    for (int r = kWordRows[w].edgeRow; r <= kWordRows[w].edgeRow + 5; ++r)
      wordOfRow[kWordRows[w].block][r] = w;

  for (int block = 3; block < ArtImageCount; ++block) {
    for (int r = 0; r < ArtRows; ++r) {
      const int w = wordOfRow[block][r];
      bool any = false;
      for (int j = 0; j < ArtColumns; ++j) {
        const char ch = ArtChar(ArtTable[block], r, j);
        any |= ch != ' ';
        if (w < 0) {
          EXPECT_EQ(ch, ' ') << "block " << block << " row " << r << " is blank";
        } else if (r == kWordRows[w].edgeRow) {
          EXPECT_TRUE(ch == ' ' || ch == 'L')
              << "block " << block << " row " << r << " is an edge row";
        } else {
          EXPECT_TRUE(ch == ' ' || ch == 'L' || ch == kWordRows[w].body)
              << "block " << block << " row " << r;
        }
      }
      if (w >= 0) {
        EXPECT_TRUE(any) << "block " << block << " row " << r << " belongs to a word";
      }
    }
  }
}

}  // namespace
}  // namespace kaax_test
