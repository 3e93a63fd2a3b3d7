// The bob instances: placing on both pages, drawing at every alignment, the moves with their
// reflections and edge flags, and a long bouncing run that must leave the pages as they were.
#include <gtest/gtest.h>

#include <vector>

#include "bobs/bobs.h"
#include "bobs_fixture.h"

namespace kaax_test {
namespace {

constexpr int SlotX = 100;
constexpr int SlotY = 60;

class BobTest : public BobsTest {
 protected:
  void SetUp() override {
    BobsTest::SetUp();
    PaintBackgrounds();
    image = BuildImage(ArtTable[1].bytes, 20, 2, 0, 'A', 150);
    bob = CreateBob(image, 3, SlotX, SlotY);
  }

  void PaintBackgrounds() {
    WritePage(0, Pattern(0));
    WritePage(1, Pattern(1));
  }
  static Page WithBob(int page, int x, int y) {
    Page pixels = Pattern(page);
    Paint(pixels, ArtTable[1], x, y, 'A', 150);
    return pixels;
  }
  // The slot half of `page` holds the background under the group-aligned rectangle at (x, y).
  void ExpectSlotHolds(int page, int x, int y) {
    const Page background = Pattern(page);
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 36; ++c)
        ASSERT_EQ(PixelAt(3, SlotX + page * 36 + c, SlotY + r),
                  background[(y + r) * PageColumns + x / 4 * 4 + c])
            << "slot half " << page << " row " << r << " column " << c;
  }
  void ScribbleOnSlot() {
    for (int r = 0; r < 20; ++r)
      for (int c = 0; c < 72; ++c) SetPixelAt(3, SlotX + c, SlotY + r, 253);
  }

  BobImage* image = nullptr;
  Bob* bob = nullptr;
};

TEST_F(BobTest, PlaceBobSavesEachPagesBackgroundInItsOwnSlotHalfAndDrawsOnBoth) {
  PlaceBob(*bob, 101, 40, 58, 90);

  EXPECT_EQ(bob->x[0], 101);
  EXPECT_EQ(bob->y[0], 40);
  EXPECT_EQ(bob->x[1], 58);
  EXPECT_EQ(bob->y[1], 90);
  ExpectSlotHolds(0, 101, 40);
  ExpectSlotHolds(1, 58, 90);
  EXPECT_EQ(ReadPage(0), WithBob(0, 101, 40));
  EXPECT_EQ(ReadPage(1), WithBob(1, 58, 90));
}

TEST_F(BobTest, DrawBobPutsTheArtAtItsOwnColumnForEveryAlignment) {
  for (int x = 100; x < 104; ++x) {
    PaintBackgrounds();
    PlaceBob(*bob, static_cast<int16_t>(x), 50, static_cast<int16_t>(x), 50);
    EXPECT_EQ(ReadPage(0), WithBob(0, x, 50)) << "column " << x;
    EXPECT_EQ(ReadPage(1), WithBob(1, x, 50)) << "column " << x;
  }
}

// The band for w = 36, rows = 20 is columns 0..283 and rows 30..161.
struct MoveCase {
  uint8_t page;
  int16_t x, y, dx, dy;
  int16_t newX, newY;
  uint8_t flags;
};
const MoveCase kMoveCases[] = {
    {0, 100, 33, 0, -4, 100, 31, TopEdge},      // row 29 mirrors about 30
    {1, 100, 158, 0, 4, 100, 160, BottomEdge},  // row 162 mirrors about 161
    {0, 1, 100, -4, 0, 3, 100, LeftEdge},       // column -3 mirrors about 0
    {1, 281, 100, 4, 0, 283, 100, RightEdge},   // 321 - w becomes 319 - w
    {0, 280, 100, 4, 0, 284, 100, RightEdge},   // 320 - w is kept, and reported
    {1, 112, 10, 0, 4, 112, 46, TopEdge},       // above the band, moving down
    {0, 6, 120, 0, 8, 6, 128, 0},
    {1, 0, 30, 0, 0, 0, 30, 0},  // on the bounds: no flag
    {0, 283, 161, 0, 0, 283, 161, 0},
    {1, 1, 31, -3, -3, 2, 32, LeftEdge | TopEdge},
    {0, 283, 160, 3, 4, 282, 158, RightEdge | BottomEdge},
};

TEST_F(BobTest, MoveBobReflectsAtEachBoundReportsItAndMovesOnlyThatPage) {
  for (const MoveCase& c : kMoveCases) {
    PaintBackgrounds();
    const int other = 1 - c.page;
    const int16_t otherX = 150, otherY = 70;
    if (c.page == 0)
      PlaceBob(*bob, c.x, c.y, otherX, otherY);
    else
      PlaceBob(*bob, otherX, otherY, c.x, c.y);

    const uint8_t flags = MoveBob(*bob, c.page, c.dx, c.dy);

    SCOPED_TRACE(testing::Message() << "page " << int(c.page) << " from (" << c.x << ", " << c.y
                                    << ") by (" << c.dx << ", " << c.dy << ")");
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(bob->x[c.page], c.newX);
    EXPECT_EQ(bob->y[c.page], c.newY);
    EXPECT_EQ(bob->x[other], otherX);
    EXPECT_EQ(bob->y[other], otherY);
    EXPECT_EQ(ReadPage(c.page), WithBob(c.page, c.newX, c.newY));
    EXPECT_EQ(ReadPage(other), WithBob(other, otherX, otherY));
    ExpectSlotHolds(c.page, c.newX, c.newY);
    ExpectSlotHolds(other, otherX, otherY);
  }
}

// A slot scribbled on shows any copy: a restore would bring the scribble onto the page.
TEST_F(BobTest, MoveBobThatEndsWhereItStartedCopiesNothing) {
  const MoveCase cases[] = {
      {0, 100, 100, 0, 0, 100, 100, 0},
      {1, 284, 100, 0, 0, 284, 100, RightEdge},  // 320 - w mirrors onto itself
  };
  for (const MoveCase& c : cases) {
    PaintBackgrounds();
    PlaceBob(*bob, c.x, c.y, c.x, c.y);
    ScribbleOnSlot();
    const Page page0 = ReadPage(0), page1 = ReadPage(1), slots = ReadPage(3);

    EXPECT_EQ(MoveBob(*bob, c.page, c.dx, c.dy), c.flags);

    EXPECT_EQ(ReadPage(0), page0);
    EXPECT_EQ(ReadPage(1), page1);
    EXPECT_EQ(ReadPage(3), slots);
  }
}

// Six bobs as the show has them, each of its own image block and slot, bouncing on both pages.
struct ShowBob {
  int block;
  int16_t x, y, dy;
  uint8_t page;
  int16_t top;
  char firstChar;
  uint8_t colourBase;
};
const ShowBob kShowBobs[] = {
    {1, 6, 0, 8, 2, 0, 'A', 150},  // start row below its step: page 1 starts at row 0
    {2, 59, 3, 4, 3, 0, 'A', 60},
    {2, 112, 29, 2, 3, 0, 'A', 60},  // shares the image of the bob before it
    {0, 165, 100, 6, 3, 30, 'A', 60},
    {3, 218, 159, 8, 2, 40, 'A', 50},
    {4, 271, 141, 2, 2, 80, 'F', 30},
};

TEST_F(BobsTest, SixBouncingBobsStayInTheirBandAndRestoringThemGivesBackThePages) {
  WritePage(0, Pattern(0));
  WritePage(1, Pattern(1));
  Bob* bobs[6];
  int16_t steps[6][2];
  BobImage* shared = nullptr;
  for (int i = 0; i < 6; ++i) {
    const ShowBob& s = kShowBobs[i];
    BobImage* image =
        i == 2 ? shared
               : BuildImage(ArtTable[s.block].bytes, 20, s.page, s.top, s.firstChar, s.colourBase);
    shared = image;
    const int n = i + 1;
    bobs[i] = CreateBob(image, 3, static_cast<int16_t>(n % 3 * 100),
                        static_cast<int16_t>(60 + n / 3 * 30));
    PlaceBob(*bobs[i], s.x, s.y, s.x, static_cast<int16_t>(s.y < s.dy ? 0 : s.y - s.dy));
    steps[i][0] = steps[i][1] = s.dy;
  }
  auto expected = [&](int page) {
    Page pixels = Pattern(page);
    for (int i = 0; i < 6; ++i) {
      const ShowBob& s = kShowBobs[i];
      Paint(pixels, ArtTable[s.block], bobs[i]->x[page], bobs[i]->y[page], s.firstChar,
            s.colourBase);
    }
    return pixels;
  };
  ASSERT_EQ(ReadPage(0), expected(0));
  ASSERT_EQ(ReadPage(1), expected(1));

  uint8_t page = 1;
  for (int pass = 1; pass <= 3000; ++pass) {
    for (int i = 0; i < 6; ++i) {
      const uint8_t flags = MoveBob(*bobs[i], page, 0, steps[i][page]);
      if (flags & (TopEdge | BottomEdge)) steps[i][page] = static_cast<int16_t>(-steps[i][page]);
      ASSERT_EQ(bobs[i]->x[page], kShowBobs[i].x) << "bob " << i + 1 << " pass " << pass;
      ASSERT_GE(bobs[i]->y[page], 30) << "bob " << i + 1 << " pass " << pass;
      ASSERT_LE(bobs[i]->y[page], 161) << "bob " << i + 1 << " pass " << pass;
    }
    if (pass % 97 == 0 || pass > 2990) {
      ASSERT_EQ(ReadPage(page), expected(page)) << "page " << int(page) << " pass " << pass;
    }
    page ^= 1;
  }

  for (uint8_t p = 0; p < 2; ++p)
    for (Bob* b : bobs) RestoreBackground(*b, p);
  EXPECT_EQ(ReadPage(0), Pattern(0));
  EXPECT_EQ(ReadPage(1), Pattern(1));
}

}  // namespace
}  // namespace kaax_test
