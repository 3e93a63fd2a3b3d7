// The rectangles a draw hands to a display: places far apart across are rectangles of their own,
// with none of the unchanged picture between them; a place that moves a little row by row is one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/scaler.h"

namespace scaler_rects_test {
namespace {

constexpr int FrameWidth = 320, FrameHeight = 200;

// Frame rows first_row .. last_row - 1, columns first_column .. last_column - 1.
struct Place {
  int first_row, last_row, first_column, last_column;
};

pc::Frame BlankFrame() {
  pc::Frame frame;
  frame.width = FrameWidth;
  frame.height = FrameHeight;
  frame.pixels.assign(static_cast<size_t>(FrameWidth) * FrameHeight, 0);
  frame.palette[1] = pc::DacColour{63, 40, 10};
  return frame;
}

void Paint(pc::Frame& frame, const Place& place) {
  for (int y = place.first_row; y < place.last_row; ++y) {
    for (int x = place.first_column; x < place.last_column; ++x)
      frame.pixels[static_cast<size_t>(y) * FrameWidth + x] = 1;
  }
}

struct Area {
  int width, height;
  frontend::Scaling scaling;
};
// The page's canvas, the window's default and a full-HD window. (At one to one, a row apart from
// the next is mostly too few pixels to be worth a rectangle of its own.)
const Area ScaledUp[] = {{977, 732, frontend::Scaling::Sharp},
                         {640, 480, frontend::Scaling::Nearest},
                         {1440, 1080, frontend::Scaling::Sharp}};

// The rectangles of a draw of `places` after a blank frame.
std::vector<frontend::AreaRect> RectanglesOf(const std::vector<Place>& places, const Area& area) {
  std::vector<uint32_t> target(static_cast<size_t>(area.width) * area.height);
  frontend::PictureScaler scaler;
  pc::Frame frame = BlankFrame();
  scaler.Draw(frame, area.scaling, area.width, area.height, target.data(), area.width, false);
  for (const Place& place : places) Paint(frame, place);
  scaler.Draw(frame, area.scaling, area.width, area.height, target.data(), area.width, false);
  return scaler.changed();
}

// Whether a rectangle covers area pixels that show frame pixel (x, y) well inside (two frame
// pixels from its edges, past any blend), scaled as `area`.
bool Covers(const frontend::AreaRect& rect, const Area& area, int x, int y) {
  const int area_x = (2 * x + 1) * area.width / (2 * FrameWidth);
  const int area_y = (2 * y + 1) * area.height / (2 * FrameHeight);
  return area_x >= rect.x && area_x < rect.x + rect.w && area_y >= rect.y &&
         area_y < rect.y + rect.h;
}

TEST(ChangedRectangles, PlacesFarApartAcrossOnAdjacentRowsLeaveTheSpaceBetweenThemOut) {
  struct Case {
    const char* what;
    std::vector<Place> places;
  };
  const Case cases[] = {
      {"one row at the left, the next at the right", {{50, 51, 10, 20}, {51, 52, 290, 300}}},
      {"one row at the right, the next at the left", {{50, 51, 290, 300}, {51, 52, 10, 20}}},
      {"a block at the left, a block below it at the right", {{40, 60, 5, 40}, {60, 80, 270, 310}}},
      {"left and right by turns, row by row",
       {{100, 101, 0, 8}, {101, 102, 312, 320}, {102, 103, 0, 8}, {103, 104, 312, 320}}}};
  for (const Area& area : ScaledUp) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " in " << area.width << "x" << area.height);
      const std::vector<frontend::AreaRect> rects = RectanglesOf(c.places, area);
      for (const frontend::AreaRect& rect : rects) {
        for (const Place& place : c.places) {
          for (int y = place.first_row; y < place.last_row; ++y) {
            EXPECT_FALSE(Covers(rect, area, FrameWidth / 2, y))
                << "the rectangle at " << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h
                << " covers the unchanged middle of frame row " << y;
          }
        }
      }
      // Each place is still there for the display.
      for (const Place& place : c.places) {
        const int x = (place.first_column + place.last_column) / 2;
        const int y = (place.first_row + place.last_row) / 2;
        bool covered = false;
        for (const frontend::AreaRect& rect : rects) covered = covered || Covers(rect, area, x, y);
        EXPECT_TRUE(covered) << "frame pixel " << x << "," << y << " is in no rectangle";
      }
    }
  }
}

TEST(ChangedRectangles, APlaceThatMovesALittleFromRowToRowIsOneRectangle) {
  struct Case {
    const char* what;
    int shift, growth;  // frame columns a row, of the place's start and of its width
  };
  const Case cases[] = {{"the same columns on every row", 0, 0},
                        {"a column further right each row", 1, 0},
                        {"a column further left each row", -1, 0},
                        {"a column wider each row", 0, 1}};
  const Area areas[] = {
      ScaledUp[0], ScaledUp[1], ScaledUp[2], {FrameWidth, FrameHeight, frontend::Scaling::Nearest}};
  for (const Area& area : areas) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " in " << area.width << "x" << area.height);
      std::vector<Place> places;
      for (int row = 0; row < 12; ++row) {
        const int first = 150 + row * c.shift;
        places.push_back({80 + row, 81 + row, first, first + 20 + row * c.growth});
      }
      EXPECT_EQ(RectanglesOf(places, area).size(), 1u);
    }
  }
}

}  // namespace
}  // namespace scaler_rects_test
