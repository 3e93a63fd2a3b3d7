// DrawLine's pixel sets: the Bresenham walk with its diagonal tie-break, the 45-degree rule,
// endpoint exchange and the minor step, each checked as the exact set of pixels written.
#include <gtest/gtest.h>

#include <vector>

#include "draw/draw.h"
#include "draw_test_support.h"

namespace kaax_test {
namespace {

struct LineCase {
  int16_t x1, y1, x2, y2;
  std::vector<Point> pixels;
};

std::vector<Point> Row(int y, int from_x, int to_x) {
  std::vector<Point> points;
  for (int x = from_x; x <= to_x; ++x) points.push_back({x, y});
  return points;
}

std::vector<Point> Column(int x, int from_y, int to_y) {
  std::vector<Point> points;
  for (int y = from_y; y <= to_y; ++y) points.push_back({x, y});
  return points;
}

const LineCase kLineCases[] = {
    {5, 5, 5, 5, {{5, 5}}},                                  // a single point
    {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},          // 45 degrees: all diagonal
    {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // d starts at 0: diagonal
    {0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},  // y-major
    {0, 0, 7, 3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
    {0, 2, 4, 0, {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},  // minor step -1
    {3, 0, 0, 3, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    {10, 10, 3, 12, {{3, 12}, {4, 12}, {5, 11}, {6, 11}, {7, 11}, {8, 11}, {9, 10}, {10, 10}}},
    {7,
     30,
     3,
     40,
     {{7, 30},
      {7, 31},
      {6, 32},
      {6, 33},
      {5, 34},
      {5, 35},  // y-major, minor -1
      {5, 36},
      {4, 37},
      {4, 38},
      {3, 39},
      {3, 40}}},
    {1, 13, 319, 13, Row(13, 1, 319)},    // the frame's top edge
    {1, 13, 1, 199, Column(1, 13, 199)},  // and its left edge
};

class DrawLineTest : public DrawTest {};

TEST_F(DrawLineTest, DrawsExactlyThePixelsOfEachCaseInBothDirections) {
  constexpr uint8_t colour = 250;
  for (const LineCase& c : kLineCases) {
    const std::set<Point> expected(c.pixels.begin(), c.pixels.end());
    ASSERT_EQ(expected.size(), c.pixels.size()) << "a case lists each pixel once";
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2
                                      << ")" << (reversed ? " reversed" : ""));
      ClearPlanes();
      if (reversed) {
        DrawLine(c.x2, c.y2, c.x1, c.y1, colour);
      } else {
        DrawLine(c.x1, c.y1, c.x2, c.y2, colour);
      }
      EXPECT_EQ(Written(), expected);
      for (const Point& p : expected) EXPECT_EQ(Pixel(p.first, p.second), colour);
    }
  }
}

TEST_F(DrawLineTest, DrawsOnTheSelectedPageOnly) {
  SetDrawPage(2);
  DrawLine(0, 0, 4, 2, 9);
  // Page 2 starts 16384 bytes in: 204.8 rows of page 0's numbering.
  for (const Point& p : std::vector<Point>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}) {
    const auto offset = static_cast<uint16_t>(2 * PageBytes + RowBytes * p.second + p.first / 4);
    EXPECT_EQ(machine.vga.planes.Byte(p.first & 3, offset), 9);
  }
  EXPECT_EQ(Written().size(), 5u);
}

}  // namespace
}  // namespace kaax_test
