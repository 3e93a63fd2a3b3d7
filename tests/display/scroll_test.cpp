// Hardware scrolling as the display shows it: start address and pel panning per step, the
// bound test, one frame per step, the BIOS's copy of the start, and the view past row 199.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "display_fixture.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;  // the ports as the machine names them, apart from the intro

class HardwareScrolling : public DisplayTest {};

enum class Step { To, Down, Up };

struct ScrollCase {
  const char* what;
  uint16_t fromX, fromY;  // where the view is before, reached by ScrollTo
  Step step;
  uint16_t x, y;  // ScrollTo's arguments
  int count;
  bool carriedOut;  // false: refused, nothing changes and no time passes
  uint16_t scrollX, scrollY, start;
  uint8_t pan;
};

const ScrollCase kScrollCases[] = {
    {"80 down", 0, 0, Step::Down, 0, 0, 80, true, 0, 80, 12800, 0},
    {"80 back up", 0, 80, Step::Up, 0, 0, 80, true, 0, 0, 0, 0},
    {"7 down: the band of rows 1-8 out of sight", 0, 0, Step::Down, 0, 0, 7, true, 0, 7, 1120, 0},
    {"7 back up", 0, 7, Step::Up, 0, 0, 7, true, 0, 0, 0, 0},
    {"lowest view", 0, 0, Step::To, 0, 210, 1, true, 0, 210, 33600, 0},
    {"lowest and rightmost view", 0, 0, Step::To, 320, 210, 1, true, 320, 210, 33680, 0},
    {"one row too low", 0, 0, Step::To, 0, 211, 1, false, 0, 0, 0, 0},
    {"one pixel too far right", 0, 0, Step::To, 321, 0, 1, false, 0, 0, 0, 0},
    {"far right: the bound test does not wrap", 0, 0, Step::To, 65300, 0, 1, false, 0, 0, 0, 0},
    {"down at the bottom", 0, 210, Step::Down, 0, 0, 1, false, 0, 210, 33600, 0},
    {"up at the top", 0, 0, Step::Up, 0, 0, 1, false, 0, 0, 0, 0},
    {"one pixel right: panning only", 0, 0, Step::To, 1, 0, 1, true, 1, 0, 0, 2},
    {"six pixels right: one byte and two pixels", 0, 0, Step::To, 6, 0, 1, true, 6, 0, 1, 4},
    {"down keeps the column", 7, 3, Step::Down, 0, 0, 2, true, 7, 5, 801, 6},
    {"up keeps the column", 7, 3, Step::Up, 0, 0, 3, true, 7, 0, 1, 6},
};

TEST_F(HardwareScrolling, EachStepSetsStartAndPanningOneFrameApartOrIsRefusedAtOnce) {
  for (const ScrollCase& c : kScrollCases) {
    SCOPED_TRACE(c.what);
    ScrollTo(c.fromX, c.fromY);  // returns as a retrace begins, as every step of a run does
    ASSERT_EQ(ScrollY, c.fromY);
    const uint16_t startBefore = machine.vga.crtc.start_address();
    platform::PokeWord(0x0000, BiosDisplayStart, 0xBEEF);
    const pc::Picoseconds from = Now();

    for (int i = 0; i < c.count; ++i) {
      switch (c.step) {
        case Step::To: ScrollTo(c.x, c.y); break;
        case Step::Down: ScrollDown(); break;
        case Step::Up: ScrollUp(); break;
      }
    }

    EXPECT_EQ(ScrollX, c.scrollX);
    EXPECT_EQ(ScrollY, c.scrollY);
    if (!c.carriedOut) {
      EXPECT_EQ(Now(), from) << "no wait";
      EXPECT_EQ(machine.vga.crtc.start_address(), startBefore);
      EXPECT_EQ(platform::PeekWord(0x0000, BiosDisplayStart), 0xBEEF) << "nothing stored";
      continue;
    }
    EXPECT_EQ(Now() - from, c.count * FramePs()) << "one frame a step";
    EXPECT_EQ(PanValue, c.pan);
    EXPECT_EQ(ReadRegister(CrtcIndexColourPort, StartAddressHigh), c.start >> 8);
    EXPECT_EQ(ReadRegister(CrtcIndexColourPort, StartAddressLow), c.start & 0xFF);
    EXPECT_EQ(DisplayedStart(), c.start) << "taken over at the retrace the step returned in";
    EXPECT_EQ(machine.vga.attribute.pel_panning(), c.pan);
    EXPECT_TRUE(machine.vga.attribute.palette_address_source()) << "display back on";
    EXPECT_EQ(platform::PeekWord(0x0040, 0x004E), c.start) << "the BIOS's display start";
  }
}

TEST_F(HardwareScrolling, AStepCalledInTheDisplayPeriodTakesBetweenOneAndTwoFrames) {
  WaitIntoDisplay(100);
  const pc::Picoseconds from = Now();
  ScrollDown();
  const pc::Picoseconds took = Now() - from;
  EXPECT_GT(took, FramePs());
  EXPECT_LT(took, 2 * FramePs());
  EXPECT_EQ(DisplayedStart(), 160);
}

// The start address counts from page 0, so ShowPage after a scroll that was not undone shows
// the next page shifted by the scroll's low byte.
TEST_F(HardwareScrolling, ShowPageKeepsTheLowStartByteOfTheLastScroll) {
  for (int i = 0; i < 7; ++i) ScrollDown();
  ShowPage(1);
  EXPECT_EQ(DisplayedStart(), 0x4060);
  for (int i = 0; i < 7; ++i) ScrollUp();
  ShowPage(1);
  EXPECT_EQ(DisplayedStart(), 0x4000);
}

// Every frame composed during a run shows the view of the step before it: the start address
// and the panning of a step change on the same frame, with no dark or torn frame between.
class FrameCatcher : public pc::FrameObserver {
 public:
  bool WantsFrame(uint64_t) const override { return true; }
  void OnFrame(const pc::Frame& frame) override { frames.push_back(frame); }
  std::vector<pc::Frame> frames;
};

// The panning goes out inside the retrace whose start takes over the step's start address: when
// that retrace begins the Attribute Controller still holds the step before's panning, and when
// its frame has been shown, the step's own. Frames alone cannot tell, since a panning
// written in the display period would also be in place at the next retrace's end.
class PanningWatch : public pc::FrameObserver {
 public:
  explicit PanningWatch(const pc::Machine& machine) : machine_(machine) {}
  void OnRetraceStart(uint64_t) override {
    at_start.push_back(machine_.vga.attribute.pel_panning());
  }
  bool WantsFrame(uint64_t) const override { return true; }
  void OnFrame(const pc::Frame&) override {
    at_end.push_back(machine_.vga.attribute.pel_panning());
  }
  std::vector<uint8_t> at_start, at_end;

 private:
  const pc::Machine& machine_;
};

TEST_F(HardwareScrolling, WritesThePanningInsideTheRetraceThatTakesOverTheStart) {
  ScrollTo(0, 0);
  PanningWatch watch(machine);
  machine.vga.AddObserver(&watch);
  for (uint16_t x = 1; x <= 9; ++x) ScrollTo(x, 0);
  WaitRetraceEnd();
  WaitFrameShown();
  machine.vga.RemoveObserver(&watch);

  // Retrace k (from 1) is step k's: it begins with step k - 1's panning and ends with step k's.
  const std::vector<uint8_t> pans = {0, 2, 4, 6, 0, 2, 4, 6, 0, 2};  // steps 0..9: (x mod 4) * 2
  EXPECT_EQ(watch.at_start, std::vector<uint8_t>(pans.begin(), pans.end() - 1));
  EXPECT_EQ(watch.at_end, pans) << "the frame before the first step, then one per step";
}

// Page 0 pixel (x, y) holds (x + 3 * y) mod 256, page 1 pixel (x, y) holds (5 * x + 7 * y + 100)
// mod 256; the 64 bytes after page 0's row 204 pixel 255 are page 1's first.
uint8_t Page0Colour(int x, int y) { return static_cast<uint8_t>(x + 3 * y); }
uint8_t Page1Colour(int x, int y) { return static_cast<uint8_t>(5 * x + 7 * y + 100); }

void DrawTwoPages() {
  SetDrawPage(0);
  for (int16_t y = 0; y <= 204; ++y) {
    for (int16_t x = 0; x < (y < 204 ? 320 : 256); ++x) PutPixel(x, y, Page0Colour(x, y));
  }
  SetDrawPage(1);
  for (int16_t y = 0; y < 204; ++y) {
    for (int16_t x = 0; x < 320; ++x) PutPixel(x, y, Page1Colour(x, y));
  }
}

TEST_F(HardwareScrolling, FramesOfAPanningRunMoveOnePixelPerFrame) {
  DrawTwoPages();
  ScrollTo(0, 0);
  FrameCatcher catcher;
  machine.vga.AddObserver(&catcher);
  for (uint16_t x = 1; x <= 9; ++x) ScrollTo(x, 0);
  WaitRetraceEnd();
  WaitFrameShown();
  machine.vga.RemoveObserver(&catcher);

  ASSERT_EQ(catcher.frames.size(), 10u)
      << "the frame after each step, and the one before the first";
  for (int shift = 0; shift <= 9; ++shift) {
    SCOPED_TRACE(testing::Message() << "view at pixel " << shift);
    const pc::Frame& frame = catcher.frames[shift];
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const int pixel = x + shift;  // past 319: the first pixels of the next row
        wrong += frame.at(x, y) != Page0Colour(pixel % 320, y + pixel / 320);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// 80 steps down put display row 0 at row 160 of page 0; from display row 40 on, the view
// shows what follows page 0 in display memory.
TEST_F(HardwareScrolling, AViewPastRow199ShowsTheBytesBehindPageZeroThenPageOneShifted) {
  DrawTwoPages();
  for (int i = 0; i < 80; ++i) ScrollDown();
  WaitRetraceStart();
  const pc::Frame frame = ComposeNow();
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);

  auto expected = [](int x, int row) -> uint8_t {
    if (row < 44) return Page0Colour(x, 160 + row);  // rows 160-199, then 200-203 whole
    if (row == 44) return x < 256 ? Page0Colour(x, 204) : Page1Colour(x - 256, 0);
    // From display row 45 on: pixels 64-319 of one page-1 row, then 0-63 of the next.
    const int pageRow = row - 45;
    return x < 256 ? Page1Colour(x + 64, pageRow) : Page1Colour(x - 256, pageRow + 1);
  };
  int wrong = 0;
  for (int row = 0; row < 200; ++row) {
    for (int x = 0; x < 320; ++x) wrong += frame.at(x, row) != expected(x, row);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(frame.at(0, 45), Page1Colour(64, 0));
  EXPECT_EQ(frame.at(319, 45), Page1Colour(63, 1));
}

}  // namespace
}  // namespace kaax_test
