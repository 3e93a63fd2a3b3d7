// The parts every frontend shares, without one: the picture's scaler, and the link to a run as
// a mailbox between two threads, as a park on the machine's own stack, and parked on a thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "demo_programs.h"
#include "frontend/machine_link.h"
#include "frontend/scaler.h"
#include "host/run.h"
#include "palette_frames.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/platform.h"

namespace frontend_test {
namespace {

pc::Frame Checkerboard(int width, int height) {
  pc::Frame frame;
  frame.width = static_cast<uint16_t>(width);
  frame.height = static_cast<uint16_t>(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      frame.pixels.push_back(static_cast<uint8_t>((x + y) % 2 == 0 ? 1 : 2));
  }
  frame.palette[1] = {63, 0, 0};
  frame.palette[2] = {0, 0, 63};
  return frame;
}

TEST(PictureScaler, ScalesSharpWithPureColourInsideEveryPixelAndRedrawsOnlyChangedRows) {
  constexpr uint32_t Red = 0xFFFF0000, Blue = 0xFF0000FF;
  pc::Frame frame = Checkerboard(8, 5);
  const int width = 32, height = 18;  // 4 across, 3.6 down: whole steps one way, not the other
  std::vector<uint32_t> target(width * height);
  for (const frontend::Scaling scaling : {frontend::Scaling::Sharp, frontend::Scaling::Nearest}) {
    SCOPED_TRACE(scaling == frontend::Scaling::Sharp ? "sharp" : "nearest");
    frontend::PictureScaler scaler;
    const frontend::RowBand band =
        scaler.Draw(frame, scaling, width, height, target.data(), width, false);
    EXPECT_EQ(band.first, 0);
    EXPECT_EQ(band.last, height);
    // Across, the factor is whole: every row is a frame row's four-wide pixels, or (sharp only)
    // a blend of two neighbouring frame rows where a pixel's edge falls inside an area row.
    int blended = 0, last_source = -1;
    for (int y = 0; y < height; ++y) {
      const uint32_t* row = target.data() + y * width;
      const bool pure =
          std::all_of(row, row + width, [](uint32_t c) { return c == Red || c == Blue; });
      if (!pure) {
        ++blended;
        continue;
      }
      const int parity = row[0] == Red ? 0 : 1;  // frame rows alternate their pattern
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(row[x], ((x / 4 + parity) % 2 == 0) ? Red : Blue) << x << "," << y;
      const int source =
          last_source < 0 ? 0 : (last_source % 2 == parity ? last_source : last_source + 1);
      EXPECT_LE(source, 4);
      last_source = source;
    }
    EXPECT_EQ(last_source, 4);  // every frame row shown, in order
    if (scaling == frontend::Scaling::Nearest) {
      EXPECT_EQ(blended, 0);
    } else {
      EXPECT_GE(blended, 1);
      EXPECT_LE(blended, 4);  // at most one per edge between the five frame rows
    }
  }
  // A change in frame row 2 redraws only the area rows that show it.
  frontend::PictureScaler scaler;
  scaler.Draw(frame, frontend::Scaling::Nearest, width, height, target.data(), width, false);
  frame.pixels[2 * 8 + 3] = 1;
  const frontend::RowBand band =
      scaler.Draw(frame, frontend::Scaling::Nearest, width, height, target.data(), width, false);
  EXPECT_EQ(band.first, 8);  // rows 8..10 of 18 show frame row 2 (row * 5 / 18 == 2)
  EXPECT_EQ(band.last, 11);
  EXPECT_TRUE(
      scaler.Draw(frame, frontend::Scaling::Nearest, width, height, target.data(), width, false)
          .empty());
}

TEST(PictureScaler, TheChangedRectanglesAloneKeepADisplayWhole) {
  // A display that takes only the changed rectangles of each draw shows what a full draw does,
  // for either scaling at sizes with whole, and with broken, factors.
  struct SizeCase {
    int width, height;
    frontend::Scaling scaling;
  };
  const SizeCase cases[] = {{64, 48, frontend::Scaling::Sharp},
                            {77, 53, frontend::Scaling::Sharp},
                            {77, 53, frontend::Scaling::Nearest},
                            {13, 11, frontend::Scaling::Sharp}};  // smaller than the frame
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    pc::Frame frame = Checkerboard(32, 20);
    std::vector<uint32_t> target(c.width * c.height), display(c.width * c.height);
    frontend::PictureScaler scaler;
    std::mt19937 random(7);
    for (int step = 0; step < 40; ++step) {
      // A bob or two moved: a few small rectangles of new colours, now and then nothing.
      for (int bob = 0; bob < step % 3; ++bob) {
        const int x = static_cast<int>(random() % 28), y = static_cast<int>(random() % 17);
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 4; ++dx)
            frame.pixels[(y + dy) * 32 + x + dx] = static_cast<uint8_t>(1 + random() % 2);
      }
      scaler.Draw(frame, c.scaling, c.width, c.height, target.data(), c.width, false);
      for (const frontend::AreaRect& rect : scaler.changed()) {
        ASSERT_GE(rect.x, 0);
        ASSERT_GE(rect.y, 0);
        ASSERT_LE(rect.x + rect.w, c.width);
        ASSERT_LE(rect.y + rect.h, c.height);
        for (int y = rect.y; y < rect.y + rect.h; ++y)
          for (int x = rect.x; x < rect.x + rect.w; ++x)
            display[y * c.width + x] = target[y * c.width + x];
      }
      std::vector<uint32_t> full(c.width * c.height);
      frontend::PictureScaler fresh;
      fresh.Draw(frame, c.scaling, c.width, c.height, full.data(), c.width, false);
      ASSERT_EQ(display, full) << "after step " << step;
      ASSERT_EQ(target, full) << "after step " << step;  // and the scaler's own area is whole
    }
  }
  // One pixel changed: the rectangle is that pixel's, no more.
  pc::Frame frame = Checkerboard(8, 5);
  std::vector<uint32_t> target(32 * 18);
  frontend::PictureScaler scaler;
  scaler.Draw(frame, frontend::Scaling::Nearest, 32, 18, target.data(), 32, false);
  EXPECT_EQ(scaler.changed(), (std::vector<frontend::AreaRect>{{0, 0, 32, 18}}));
  frame.pixels[2 * 8 + 3] = 1;
  scaler.Draw(frame, frontend::Scaling::Nearest, 32, 18, target.data(), 32, false);
  EXPECT_EQ(scaler.changed(), (std::vector<frontend::AreaRect>{{12, 8, 4, 3}}));
  scaler.Draw(frame, frontend::Scaling::Nearest, 32, 18, target.data(), 32, false);
  EXPECT_TRUE(scaler.changed().empty());
}

void WaitForRetraceStart() { demo::WaitForRetraceStart(); }

// A program that waits three retraces, then for a key, and ends with its character as the
// exit code.
void WaitForAKeyThenSayIt() {
  for (int i = 0; i < 3; ++i) WaitForRetraceStart();
  while (!platform::KeyAvailable()) WaitForRetraceStart();
  const char key = platform::ReadKey();
  platform::Exit(static_cast<uint8_t>(key));
}

// Each frame row in the colours the beam showed it with, in either pixel order, and a row
// whose colours change with its pixels as they were is drawn again, alone.
TEST(PictureScaler, DrawsEachRowInItsOwnPaletteAndRedrawsTheRowsRecoloured) {
  constexpr int Scale = 2;
  for (const frontend::PixelOrder order :
       {frontend::PixelOrder::Argb, frontend::PixelOrder::RgbaBytes}) {
    SCOPED_TRACE(order == frontend::PixelOrder::Argb ? "ARGB" : "RGBA bytes");
    const auto word = [order](const std::array<uint8_t, 3>& rgb) {
      const uint32_t red = rgb[0], green = rgb[1], blue = rgb[2];
      return order == frontend::PixelOrder::Argb ? 0xFF000000 | red << 16 | green << 8 | blue
                                                 : 0xFF000000 | blue << 16 | green << 8 | red;
    };
    pc::Frame frame = kaax_test::TwoPaletteFrame();
    const int width = frame.width * Scale, height = frame.height * Scale;
    std::vector<uint32_t> target(width * height);
    frontend::PictureScaler scaler(order);
    const auto expect_shown = [&](const pc::Frame& shown) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          ASSERT_EQ(target[y * width + x], word(kaax_test::ShownRgb(shown, x / Scale, y / Scale)))
              << x << "," << y;
        }
      }
    };
    scaler.Draw(frame, frontend::Scaling::Nearest, width, height, target.data(), width, false);
    expect_shown(frame);
    // The change two rows higher: frame rows 2 and 3 take the lower colours, nothing else moves.
    frame.palette_changes[0].first_row = 2;
    const frontend::RowBand band =
        scaler.Draw(frame, frontend::Scaling::Nearest, width, height, target.data(), width, false);
    EXPECT_EQ(band.first, 2 * Scale);
    EXPECT_EQ(band.last, 4 * Scale);
    EXPECT_EQ(scaler.changed(), (std::vector<frontend::AreaRect>{{0, 4, width, 4}}));
    expect_shown(frame);
    // Back to one palette: the lower rows take the upper colours again.
    frame.palette_changes.clear();
    const frontend::RowBand back =
        scaler.Draw(frame, frontend::Scaling::Nearest, width, height, target.data(), width, false);
    EXPECT_EQ(back.first, 2 * Scale);
    EXPECT_EQ(back.last, height);
    expect_shown(frame);
  }
}

TEST(MachineLink, TypesKeysAtTheNextRetraceAndTheNewestFrameWins) {
  int wakes = 0;
  frontend::MachineLink link(pc::NumLockFlag, {.wake = [&wakes] { ++wakes; }, .park = nullptr});
  link.RunFreely();
  link.KeepFrameTimes();
  std::ostringstream err;
  host::Run run(pc::MachineOptions{}, err);
  run.Attach(link);
  link.Type(pc::Keystroke{0x1E, false, true});  // Shift+a
  EXPECT_EQ(run.Execute(WaitForAKeyThenSayIt), 'A');

  pc::Frame taken;
  ASSERT_TRUE(link.TakeFrame(taken));
  // The retrace the key was read in: its frame is shown to its end as the program ends.
  EXPECT_EQ(taken.number, 3u);
  link.Shown(taken.number);
  const std::vector<frontend::MachineLink::FrameTimes> times = link.frame_times();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0].number, 1u);
  EXPECT_EQ(times[0].shown_us, -1);  // frames 1 and 2, which the window never took
  EXPECT_EQ(times[1].shown_us, -1);
  EXPECT_GE(times[2].shown_us, 0);
  EXPECT_FALSE(link.TakeFrame(taken));
  EXPECT_EQ(wakes, 1);  // woken once, since the frontend never said it had woken
}

TEST(MachineLink, AStopFromOutsideEndsTheProgramAtItsNextRetraceWithExitCode0) {
  frontend::MachineLink link(pc::NumLockFlag);
  link.RunFreely();
  std::ostringstream err;
  host::Run run(pc::MachineOptions{}, err);
  run.Attach(link);
  link.Stop();
  EXPECT_EQ(run.Execute(WaitForAKeyThenSayIt), 0);
  EXPECT_EQ(run.machine().frame_count(), 1u);  // stopped at the start of the first retrace
}

TEST(MachineLink, StartsTheMachineWithTheHostsLocksAndItsLeds) {
  // Caps Lock on at the host, Num Lock off: the BIOS flags and the LEDs follow before the
  // program's first statement.
  frontend::MachineLink link(pc::CapsLockFlag);
  link.RunFreely();
  std::ostringstream err;
  host::Run run(pc::MachineOptions{}, err);
  run.Attach(link);
  EXPECT_EQ(run.Execute([] {}), 0);
  EXPECT_EQ(run.machine().ReadByte(pc::BiosDataSegment, pc::keyboard_data::Flags) & pc::LockFlags,
            pc::CapsLockFlag);
  EXPECT_EQ(link.leds(), pc::CapsLockLed);
}

// A link without a park hook, as a libretro core holds it: the machine on a thread of its own,
// let go one frame at a time by the frontend's thread.
struct ThreadedRun {
  explicit ThreadedRun(void (*program)()) {
    run.Attach(link);
    machine = std::thread([this, program] { link.Ended(run.Execute(program)); });
  }
  ~ThreadedRun() {
    link.Stop();
    Join();
  }
  void Join() {
    if (machine.joinable()) machine.join();
  }
  frontend::MachineLink link{std::nullopt};
  std::ostringstream err;
  host::Run run{pc::MachineOptions{}, err};
  std::thread machine;
};

TEST(MachineLink, OnAThreadRunsFrameByFrameAsAskedAndHandsOverEachFrame) {
  ThreadedRun threaded(demo::CountRetracesForever);
  threaded.link.WaitUntilParked();  // the first retrace: nothing asked yet
  EXPECT_EQ(threaded.link.frame_number(), 0u);
  pc::Frame frame;
  for (uint64_t n = 1; n <= 5; ++n) {
    threaded.link.RunUntilFrame(n);
    threaded.link.WaitUntilParked();
    ASSERT_TRUE(threaded.link.TakeFrame(frame)) << n;
    EXPECT_EQ(frame.number, n);
    EXPECT_EQ(threaded.link.frame_number(), n);
  }
  // Asking again for a frame it has: parks at once, nothing new.
  threaded.link.RunUntilFrame(5);
  threaded.link.WaitUntilParked();
  EXPECT_FALSE(threaded.link.TakeFrame(frame));
  // The machine time as it parked: a little past frame 5's end, before frame 6's.
  EXPECT_GT(threaded.link.machine_time(), 0);
  threaded.link.Stop();
  threaded.Join();
  EXPECT_EQ(threaded.link.exit_code(), 0);
}

TEST(MachineLink, OnAThreadEndsCleanlyWhenStoppedParkedOrRunningOrAtOnce) {
  for (const int frames_first : {-1, 0, 3}) {
    SCOPED_TRACE(frames_first);
    ThreadedRun threaded(demo::CountRetracesForever);
    if (frames_first == 0) threaded.link.WaitUntilParked();
    if (frames_first > 0) {
      threaded.link.RunFreely();
      while (threaded.link.frame_number() < static_cast<uint64_t>(frames_first)) {
        std::this_thread::yield();
      }
    }
    threaded.link.Stop();
    threaded.Join();
    EXPECT_EQ(threaded.link.exit_code(), 0);
    threaded.link.WaitUntilParked();  // returns at once: the run has ended
  }
}

TEST(MachineLink, AProgramThatEndsByItselfEndsTheWaitToo) {
  ThreadedRun threaded(demo::ReturnAtOnce);
  threaded.link.RunUntilFrame(1000);
  threaded.link.WaitUntilParked();
  EXPECT_EQ(threaded.link.exit_code(), 0);
}

}  // namespace
}  // namespace frontend_test
