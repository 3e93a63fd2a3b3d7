// The web page's C++ glue without a browser: the pacer against displays of any refresh and a
// tab in the background, the page's link parking and resuming a run, the screenshot's PNG
// against kaax's own, and the console's lines.
#include <gtest/gtest.h>
#include <lodepng.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "demo_programs.h"
#include "frontend/console_lines.h"
#include "frontend/machine_link.h"
#include "host/run.h"
#include "host/screenshot.h"
#include "palette_frames.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/platform.h"
#include "web/pacer.h"
#include "web/screenshot_png.h"

namespace page_test {
namespace {

constexpr pc::Picoseconds Ms = pc::PicosecondsPerMillisecond;
constexpr double FramesPerSecond = 70.086;  // 449 lines at 31.469 kHz

// ---- The pacer on its own.

struct PaceCase {
  const char* what;
  double now_ms;
  pc::Picoseconds machine_now, due;
};

TEST(Pacer, RunsTheMachineWithTheWallClockAndNeverRacesAfterAPause) {
  // One pacer through the rows in order: each row's due time follows from the rows before it.
  const PaceCase cases[] = {
      {"the first animation frame sets the origin", 1000, 0, 0},
      {"a 60 Hz frame later", 1000 + 1000.0 / 60, 0, 16'666'666'667},
      {"the machine ahead waits for the clock", 1020, 30 * Ms, 20 * Ms},
      {"a stutter of 200 ms is caught up", 1220, 20 * Ms, 220 * Ms},
      {"a tab 10 s in the background continues where it was", 11220, 220 * Ms, 220 * Ms},
      {"and runs with the clock from there", 11230, 220 * Ms, 230 * Ms},
      {"a wall clock that goes back never takes time back", 11200, 230 * Ms, 230 * Ms},
  };
  web::Pacer pacer;
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pacer.DueAt(c.now_ms, c.machine_now), c.due);
  }
}

// ---- The page's link in a run: the suspension is a callback that plays the page's part.

// A run with the page's link, as the page makes it: `park` is called at each suspension with
// the link, and asks for the next step.
struct PagedRun {
  PagedRun(std::function<void(frontend::MachineLink&)> park_at,
           std::optional<uint8_t> host_locks = std::nullopt)
      : park(std::move(park_at)),
        link(host_locks, {.wake = nullptr, .park = [this] { park(link); }}) {
    run.Attach(link);
  }
  int Execute(void (*program)()) { return run.Execute(program); }

  std::function<void(frontend::MachineLink&)> park;
  frontend::MachineLink link;
  std::ostringstream err;
  host::Run run{pc::MachineOptions{}, err};
};

// The page's animation frames at `refresh_hz`, with no frames at all for `pause_s` after
// `pause_after_s`: the number of the frame on show at each animation frame.
std::vector<uint64_t> FramesShown(double refresh_hz, double seconds, double pause_after_s = 0,
                                  double pause_s = 0) {
  std::vector<double> ticks_ms;
  for (double t = 0; t < seconds; t += 1 / refresh_hz) {
    ticks_ms.push_back(1000 * (t < pause_after_s || pause_s == 0 ? t : t + pause_s));
  }
  web::Pacer pacer;
  std::vector<uint64_t> shown;
  size_t next = 0;
  bool first = true;
  PagedRun paged([&](frontend::MachineLink& link) {
    if (!first) shown.push_back(link.frame_number());  // drawn once the machine parks
    first = false;
    if (next == ticks_ms.size()) {
      link.Stop();
      return;
    }
    link.RunUntilTime(pacer.DueAt(ticks_ms[next++], link.machine_time()));
  });
  paged.Execute(demo::CountRetracesForever);
  return shown;
}

TEST(PagedRun, ShowsSeventyFramesASecondWhateverTheDisplaysRefresh) {
  for (const double refresh_hz : {60.0, 120.0, 144.0, 75.0}) {
    SCOPED_TRACE(refresh_hz);
    const std::vector<uint64_t> shown = FramesShown(refresh_hz, 6);
    ASSERT_FALSE(shown.empty());
    // Frame N ends its retrace about N frame periods after power-on.
    const double expected_last =
        FramesPerSecond * static_cast<double>(shown.size() - 1) / refresh_hz;
    EXPECT_NEAR(static_cast<double>(shown.back()), expected_last, 1.5);
    const auto most_per_tick = static_cast<uint64_t>(std::ceil(FramesPerSecond / refresh_hz));
    for (size_t i = 1; i < shown.size(); ++i) {
      ASSERT_GE(shown[i], shown[i - 1]) << "at animation frame " << i;
      ASSERT_LE(shown[i] - shown[i - 1], most_per_tick) << "at animation frame " << i;
    }
  }
}

TEST(PagedRun, ATabBackFromTheBackgroundGoesOnWithoutRacing) {
  // Two seconds at 60 Hz, 30 s without animation frames, two more seconds.
  const std::vector<uint64_t> shown = FramesShown(60, 4, 2, 30);
  const size_t before = 2 * 60;
  ASSERT_GT(shown.size(), before + 1);
  const uint64_t catch_up = web::Pacer::MaxCatchUp / (14 * Ms) + 2;  // about 18 frames
  EXPECT_LE(shown[before] - shown[before - 1], catch_up);
  // Four seconds of show, not 34.
  EXPECT_NEAR(static_cast<double>(shown.back()), 4 * FramesPerSecond, catch_up + 2.0);
}

TEST(ParkedLink, RunsToTheFrameAskedForAndStopsAtTheNextRetrace) {
  const std::vector<uint64_t> asked = {5, 5, 9};
  std::vector<uint64_t> parked_at;
  size_t next = 0;
  PagedRun paged([&](frontend::MachineLink& link) {
    parked_at.push_back(link.frame_number());
    if (next == asked.size()) {
      link.Stop();
    } else {
      link.RunUntilFrame(asked[next++]);
    }
  });
  const int exit_code = paged.Execute(demo::CountRetracesForever);
  // First parked at the first retrace, before any frame; frame 5 asked twice parks twice.
  EXPECT_EQ(parked_at, (std::vector<uint64_t>{0, 5, 5, 9}));
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(paged.run.machine().frame_count(), 10u);  // stopped as retrace 10 began
}

// Waits for a key and ends with its character as the exit code.
void WaitForAKeyThenSayIt() {
  while (!platform::KeyAvailable()) demo::WaitForRetraceStart();
  platform::Exit(static_cast<uint8_t>(platform::ReadKey()));
}

TEST(ParkedLink, KeysTypedWhileParkedReachTheProgramAtTheNextRetraceWithTheLocksTheyToggle) {
  // Caps Lock, then a: the BIOS stores 'A', and the keyboard's Caps Lock LED goes on.
  int parks = 0;
  PagedRun paged([&](frontend::MachineLink& link) {
    if (++parks == 1) {
      link.Type(pc::Keystroke{pc::CapsLockScanCode});
      link.Type(pc::Keystroke{0x1E});  // the A key
    }
    link.RunUntilFrame(link.frame_number() + 1);
  });
  EXPECT_EQ(paged.Execute(WaitForAKeyThenSayIt), 'A');
  EXPECT_EQ(paged.link.leds() & pc::CapsLockLed, pc::CapsLockLed);
}

TEST(ParkedLink, StartsWithTheVisitorsLocksWhenKnownElseTheMachinesOwn) {
  const auto locks_of = [](std::optional<uint8_t> host_locks) {
    PagedRun paged([](frontend::MachineLink&) {}, host_locks);
    paged.Execute([] {});
    return paged.run.machine().ReadByte(pc::BiosDataSegment, pc::keyboard_data::Flags) &
           pc::LockFlags;
  };
  pc::Machine powered_on;
  const int own =
      powered_on.ReadByte(pc::BiosDataSegment, pc::keyboard_data::Flags) & pc::LockFlags;
  EXPECT_EQ(locks_of(std::nullopt), own);
  EXPECT_EQ(locks_of(pc::CapsLockFlag | pc::ScrollLockFlag), pc::CapsLockFlag | pc::ScrollLockFlag);
  EXPECT_EQ(locks_of(0), 0);
}

// ---- The screenshot's PNG.

struct Decoded {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> indices, palette;  // palette: 256 RGBA entries
};

Decoded DecodeIndexed(const std::vector<uint8_t>& png) {
  Decoded decoded;
  lodepng::State state;
  state.info_raw.colortype = LCT_PALETTE;
  state.info_raw.bitdepth = 8;
  const unsigned error =
      lodepng::decode(decoded.indices, decoded.width, decoded.height, state, png);
  EXPECT_EQ(error, 0u) << lodepng_error_text(error);
  const LodePNGColorMode& colour = state.info_png.color;
  EXPECT_EQ(colour.colortype, LCT_PALETTE);
  EXPECT_EQ(colour.bitdepth, 8u);
  decoded.palette.assign(colour.palette, colour.palette + 4 * colour.palettesize);
  return decoded;
}

pc::Frame RandomFrame(uint16_t width, uint16_t height, uint32_t seed) {
  std::mt19937 random(seed);
  pc::Frame frame;
  frame.number = seed;
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<size_t>(width) * height);
  for (uint8_t& pixel : frame.pixels) pixel = static_cast<uint8_t>(random());
  for (pc::DacColour& colour : frame.palette) {
    colour = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
              static_cast<uint8_t>(random() % 64)};
  }
  return frame;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(lodepng::load_file(bytes, file.string()), 0u);
  return bytes;
}

TEST(ScreenshotPng, DecodesToTheIndicesAndPaletteOfKaaxsOwnScreenshot) {
  // The graphics modes' frame, the text screen's (several stored blocks), and a single pixel.
  const pc::Frame frames[] = {RandomFrame(320, 200, 1), RandomFrame(720, 400, 2),
                              RandomFrame(1, 1, 3)};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kaax_page_glue_" + std::to_string(::getpid()));
  for (const pc::Frame& frame : frames) {
    SCOPED_TRACE(frame.width);
    ASSERT_FALSE(host::WriteIndexedPng(frame, file));
    const Decoded kaax = DecodeIndexed(ReadFile(file));
    const Decoded page = DecodeIndexed(web::ScreenshotPng(frame));
    EXPECT_EQ(page.width, frame.width);
    EXPECT_EQ(page.height, frame.height);
    EXPECT_EQ(page.indices, frame.pixels);
    EXPECT_EQ(page.indices, kaax.indices);
    EXPECT_EQ(page.palette, kaax.palette);
    ASSERT_EQ(page.palette.size(), 4u * 256);
    EXPECT_EQ(page.palette[4 * 255 + 3], 255);  // opaque, as kaax writes it
  }
  std::filesystem::remove(file);
}

// A frame the beam showed with several palettes: indexed in one table of its colours while
// they fit, truecolour past 256, as kaax's own screenshot; decoded back pixel by pixel.
TEST(ScreenshotPng, AFrameOfSeveralPalettesShowsEachRowsColoursAsKaaxsScreenshotDoes) {
  struct PaletteCase {
    const char* name;
    pc::Frame frame;
    LodePNGColorType type;
  };
  const PaletteCase cases[] = {{"seven colours", kaax_test::TwoPaletteFrame(), LCT_PALETTE},
                               {"512 colours", kaax_test::FiveHundredColourFrame(), LCT_RGB}};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kaax_page_glue_" + std::to_string(::getpid()));
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> png = web::ScreenshotPng(c.frame);
    lodepng::State state;
    std::vector<uint8_t> rgb;
    unsigned width = 0, height = 0;
    state.info_raw.colortype = LCT_RGB;
    state.info_raw.bitdepth = 8;
    ASSERT_EQ(lodepng::decode(rgb, width, height, state, png), 0u);
    EXPECT_EQ(state.info_png.color.colortype, c.type);
    ASSERT_EQ(width, c.frame.width);
    ASSERT_EQ(height, c.frame.height);
    for (int y = 0; y < c.frame.height; ++y) {
      for (int x = 0; x < c.frame.width; ++x) {
        const size_t i = 3 * (static_cast<size_t>(y) * width + x);
        ASSERT_EQ((std::array<uint8_t, 3>{rgb[i], rgb[i + 1], rgb[i + 2]}),
                  kaax_test::ShownRgb(c.frame, x, y))
            << x << "," << y;
      }
    }
    ASSERT_FALSE(host::WriteIndexedPng(c.frame, file));
    std::vector<uint8_t> kaax;
    unsigned kaax_width = 0, kaax_height = 0;
    ASSERT_EQ(lodepng::decode(kaax, kaax_width, kaax_height, ReadFile(file), LCT_RGB, 8), 0u);
    EXPECT_EQ(rgb, kaax);
    if (c.type == LCT_PALETTE) {
      EXPECT_EQ(DecodeIndexed(png).indices, DecodeIndexed(ReadFile(file)).indices);
    }
  }
  std::filesystem::remove(file);
}

TEST(ScreenshotPng, IsEmptyBeforeTheFirstFrame) {
  EXPECT_TRUE(web::ScreenshotPng(pc::Frame{}).empty());
}

// ---- The console's lines.

TEST(LineStream, HandsOverEachLineAsItsNewlineComesAndALastOneAtTheEnd) {
  std::vector<std::string> lines;
  frontend::LineStream stream([&](const std::string& line) { lines.push_back(line); });
  stream << "Wait a moment\n\nbye";
  EXPECT_EQ(lines, (std::vector<std::string>{"Wait a moment", ""}));
  stream << " !";
  stream.Finish();
  EXPECT_EQ(lines, (std::vector<std::string>{"Wait a moment", "", "bye !"}));
  stream.Finish();  // nothing more
  EXPECT_EQ(lines.size(), 3u);
}

}  // namespace
}  // namespace page_test
