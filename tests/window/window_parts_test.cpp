// The window's parts without a display: keys as the BIOS stores them, the key places of SDL and
// the browser, the letterboxed layout, the LED strip, the scaler, and the hand-over between the two
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/options.h"
#include "host/run.h"
#include "host/window/key_places.h"
#include "host/window/keystroke.h"
#include "host/window/layout.h"
#include "host/window/led_strip.h"
#include "host/window/machine_link.h"
#include "host/window/scaler.h"
#include "host/window/sdl_keys.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace window_test {
namespace {

using host::Keystroke;

struct KeyCase {
  const char* what;
  Keystroke stroke;
  uint8_t flags;
  std::optional<uint16_t> stored;  // scan code high, character low; none: nothing stored
};

TEST(BiosKeyFor, StoresWhatTheKeyboardInterruptOfAUsKeyboardStores) {
  constexpr uint8_t Caps = pc::CapsLockFlag, Num = pc::NumLockFlag;
  const KeyCase cases[] = {
      {"a", {0x1E}, 0, 0x1E61},
      {"Shift+a", {0x1E, false, true}, 0, 0x1E41},
      {"a with Caps Lock", {0x1E}, Caps, 0x1E41},
      {"Shift+a with Caps Lock", {0x1E, false, true}, Caps, 0x1E61},
      {"Ctrl+c", {0x2E, false, false, true}, 0, 0x2E03},
      {"Alt+x", {0x2D, false, false, false, true}, 0, 0x2D00},
      {"1", {0x02}, Caps, 0x0231},
      {"Shift+1", {0x02, false, true}, 0, 0x0221},
      {"Ctrl+1: dropped", {0x02, false, false, true}, 0, std::nullopt},
      {"Alt+1", {0x02, false, false, false, true}, 0, 0x7800},
      {"Shift+/", {0x35, false, true}, 0, 0x353F},
      {"Space", {0x39}, 0, 0x3920},
      {"Enter", {0x1C}, 0, 0x1C0D},
      {"Escape", {0x01}, 0, 0x011B},
      {"Backspace", {0x0E}, 0, 0x0E08},
      {"Tab, Shift+Tab", {0x0F}, 0, 0x0F09},
      {"Shift+Tab", {0x0F, false, true}, 0, 0x0F00},
      {"F1", {0x3B}, 0, 0x3B00},
      {"Shift+F1", {0x3B, false, true}, 0, 0x5400},
      {"Ctrl+F10", {0x44, false, false, true}, 0, 0x6700},
      {"Alt+F10", {0x44, false, false, false, true}, 0, 0x7100},
      {"F12", {0x86}, 0, 0x8600},
      {"grey Up", {0x48, true}, Num, 0x4800},
      {"grey Ctrl+Left", {0x4B, true, false, true}, 0, 0x7300},
      {"grey Alt+Delete", {0x53, true, false, false, true}, 0, 0xA300},
      {"keypad 8, Num Lock off", {0x48}, 0, 0x4800},
      {"keypad 8, Num Lock on", {0x48}, Num, 0x4838},
      {"Shift+keypad 8, Num Lock on", {0x48, false, true}, Num, 0x4800},
      {"keypad Enter", {0x1C, true}, 0, 0x1C0D},
      {"keypad /", {0x35, true}, 0, 0x352F},
      {"Caps Lock: the toggle", {0x3A}, 0, 0x3A00},
      {"Num Lock: the toggle", {0x45}, Num, 0x4500},
      {"Scroll Lock: the toggle", {0x46}, 0, 0x4600},
      {"no such key", {0x5F}, 0, std::nullopt},
  };
  for (const KeyCase& key : cases) {
    SCOPED_TRACE(key.what);
    const std::optional<pc::Key> got = host::BiosKeyFor(key.stroke, key.flags);
    ASSERT_EQ(got.has_value(), key.stored.has_value());
    if (got) {
      EXPECT_EQ(got->scan_code << 8 | got->character, *key.stored);
    }
  }
}

TEST(KeystrokeFor, TakesTheKeysPlaceAndTheShiftKeysHeld) {
  const auto a = host::KeystrokeFor(SDL_SCANCODE_A, KMOD_LSHIFT | KMOD_RCTRL);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->scan_code, 0x1E);
  EXPECT_FALSE(a->extended);
  EXPECT_TRUE(a->shift);
  EXPECT_TRUE(a->ctrl);
  EXPECT_FALSE(a->alt);
  const auto up = host::KeystrokeFor(SDL_SCANCODE_UP, KMOD_RALT);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->scan_code, 0x48);
  EXPECT_TRUE(up->extended);
  EXPECT_TRUE(up->alt);
  const auto keypad_up = host::KeystrokeFor(SDL_SCANCODE_KP_8, KMOD_NONE);
  ASSERT_TRUE(keypad_up);
  EXPECT_EQ(keypad_up->scan_code, 0x48);
  EXPECT_FALSE(keypad_up->extended);
  EXPECT_FALSE(
      host::KeystrokeFor(SDL_SCANCODE_LSHIFT, KMOD_NONE));  // the BIOS buffers no shift key
  EXPECT_FALSE(host::KeystrokeFor(SDL_SCANCODE_AUDIOPLAY, KMOD_NONE));
  EXPECT_EQ(host::LockFlagsOf(KMOD_CAPS | KMOD_SCROLL), pc::CapsLockFlag | pc::ScrollLockFlag);
  EXPECT_EQ(host::LockFlagsOf(KMOD_NUM | KMOD_SHIFT), pc::NumLockFlag);
}

// The web page takes keys by KeyboardEvent.code from the same place table: a key at a place is
// the same keystroke whichever frontend names it.
struct PlaceCase {
  const char* dom_code;
  SDL_Scancode scancode;
};
const PlaceCase kPlaceCases[] = {
    {"KeyA", SDL_SCANCODE_A},
    {"KeyQ", SDL_SCANCODE_Q},  // a letter row and its start
    {"Digit0", SDL_SCANCODE_0},
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK},
    {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
    {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
    {"F11", SDL_SCANCODE_F11},
    {"Numpad8", SDL_SCANCODE_KP_8},
    {"ArrowUp", SDL_SCANCODE_UP},  // the same scan code
    {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
    {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
    {"Delete", SDL_SCANCODE_DELETE},
    {"Space", SDL_SCANCODE_SPACE},
};

TEST(KeyPlaces, TheBrowsersCodeAndSdlsScancodeOfAKeyAreOneKeystroke) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.dom_code);
    const std::optional<host::KeyPlace> place = host::KeyPlaceOfDomCode(c.dom_code);
    const std::optional<Keystroke> stroke = host::KeystrokeFor(c.scancode, KMOD_NONE);
    ASSERT_TRUE(place);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(place->scan_code, stroke->scan_code);
    EXPECT_EQ(place->extended, stroke->extended);
    EXPECT_EQ(place->usb_usage, c.scancode);
  }
}

TEST(KeyPlaces, EachPlaceHasOneUsageAndOneCodeAndEachCodeOneScanCode) {
  std::vector<std::string> codes;
  std::vector<uint16_t> usages;
  std::vector<std::pair<uint8_t, bool>> scan_codes;
  for (const host::KeyPlace& place : host::KeyPlaces()) {
    usages.push_back(place.usb_usage);
    if (place.dom_code == nullptr) continue;
    codes.push_back(place.dom_code);
    scan_codes.emplace_back(place.scan_code, place.extended);
  }
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "a code twice";
  std::sort(usages.begin(), usages.end());
  EXPECT_EQ(std::adjacent_find(usages.begin(), usages.end()), usages.end()) << "a usage twice";
  std::sort(scan_codes.begin(), scan_codes.end());
  EXPECT_EQ(std::adjacent_find(scan_codes.begin(), scan_codes.end()), scan_codes.end())
      << "two codes at one key";
}

TEST(KeyPlaces, CodesOfKeysAPcLacksOrTheBiosNeverBuffersAreNoPlace) {
  for (const char* code :
       {"ShiftLeft", "ControlRight", "AltLeft", "MetaLeft", "ContextMenu", "PrintScreen", "Pause",
        "NumpadEqual", "F13", "keya", "", "Unidentified"})
    EXPECT_FALSE(host::KeyPlaceOfDomCode(code)) << code;
  EXPECT_FALSE(host::KeyPlaceOfUsage(SDL_SCANCODE_LSHIFT));
}

TEST(LayOut, LetterboxesThePictureAboveAStripAlongTheBottom) {
  struct LayoutCase {
    host::Size window, shape;
    bool leds;
    host::Rect picture, strip;
  };
  const LayoutCase cases[] = {
      {{640, 505}, {4, 3}, true, {0, 0, 640, 480}, {0, 480, 640, 25}},  // the default 2x window
      {{1000, 505},
       {4, 3},
       true,
       {180, 0, 640, 480},
       {0, 480, 1000, 25}},  // too wide: bars left and right
      {{640, 704},
       {4, 3},
       true,
       {0, 94, 640, 480},
       {0, 669, 640, 35}},                                    // too tall: bars above and below
      {{640, 480}, {4, 3}, false, {0, 0, 640, 480}, {}},      // --no-leds: the whole window
      {{640, 400}, {320, 200}, false, {0, 0, 640, 400}, {}},  // --aspect square
      {{1920, 1080},
       {4, 3},
       true,
       {267, 0, 1386, 1040},
       {0, 1040, 1920, 40}},  // full screen: the strip at its tallest
  };
  for (const LayoutCase& layout : cases) {
    const host::WindowLayout got = host::LayOut(layout.window, layout.shape, layout.leds);
    SCOPED_TRACE(std::to_string(layout.window.w) + "x" + std::to_string(layout.window.h));
    EXPECT_EQ(got.picture, layout.picture);
    EXPECT_EQ(got.strip, layout.strip);
    // The strip never overlaps the picture.
    if (layout.leds) {
      EXPECT_LE(got.picture.y + got.picture.h, got.strip.y);
    }
  }
}

TEST(DefaultWindowSize, TakesTheLargestWholeMultipleThatFitsTheScreen) {
  EXPECT_EQ(host::DefaultWindowSize({1920, 1050}, host::PictureAspect::FourThree, true),
            (host::Size{960, 757}));
  EXPECT_EQ(host::DefaultWindowSize({1024, 768}, host::PictureAspect::FourThree, true),
            (host::Size{640, 505}));
  EXPECT_EQ(host::DefaultWindowSize({1024, 768}, host::PictureAspect::FourThree, false),
            (host::Size{640, 480}));
  EXPECT_EQ(host::DefaultWindowSize({1024, 768}, host::PictureAspect::Square, false),
            (host::Size{640, 400}));
  EXPECT_EQ(host::DefaultWindowSize({200, 100}, host::PictureAspect::FourThree, false),
            (host::Size{320, 240}));
  // Whatever the screen, the picture keeps its place above the strip at a whole multiple.
  const host::Size size =
      host::DefaultWindowSize({1920, 1050}, host::PictureAspect::FourThree, true);
  EXPECT_EQ(host::LayOut(size, {4, 3}, true).picture, (host::Rect{0, 0, 960, 720}));
}

TEST(DrawLedStrip, LightsExactlyTheLampsOfTheLedsThatAreOn) {
  const host::Size size{640, 24};
  std::vector<uint32_t> pixels(static_cast<size_t>(size.w) * size.h);
  const host::LampPlaces places = host::PlaceLamps(size);
  EXPECT_TRUE(places.labels);
  EXPECT_LT(places.num.x, places.caps.x);  // Num, Caps, Scroll Lock from left to right
  EXPECT_LT(places.caps.x, places.scroll.x);
  const auto lit = [&](const host::Rect& lamp) {
    const uint32_t colour = pixels[static_cast<size_t>(lamp.y + lamp.h / 2) * size.w + lamp.x + 2];
    EXPECT_TRUE(colour == host::LampLitColour || colour == host::LampDarkColour)
        << std::hex << colour;
    return colour == host::LampLitColour;
  };
  for (uint8_t leds = 0; leds < 8; ++leds) {
    SCOPED_TRACE(int{leds});
    host::DrawLedStrip(pixels, size, leds);
    EXPECT_EQ(lit(places.num), (leds & pc::NumLockLed) != 0);
    EXPECT_EQ(lit(places.caps), (leds & pc::CapsLockLed) != 0);
    EXPECT_EQ(lit(places.scroll), (leds & pc::ScrollLockLed) != 0);
    EXPECT_EQ(pixels[0], host::StripCaseColour);
  }
}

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
  for (const host::WindowScaling scaling :
       {host::WindowScaling::Sharp, host::WindowScaling::Nearest}) {
    SCOPED_TRACE(scaling == host::WindowScaling::Sharp ? "sharp" : "nearest");
    host::PictureScaler scaler;
    const host::RowBand band =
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
    if (scaling == host::WindowScaling::Nearest) {
      EXPECT_EQ(blended, 0);
    } else {
      EXPECT_GE(blended, 1);
      EXPECT_LE(blended, 4);  // at most one per edge between the five frame rows
    }
  }
  // A change in frame row 2 redraws only the area rows that show it.
  host::PictureScaler scaler;
  scaler.Draw(frame, host::WindowScaling::Nearest, width, height, target.data(), width, false);
  frame.pixels[2 * 8 + 3] = 1;
  const host::RowBand band =
      scaler.Draw(frame, host::WindowScaling::Nearest, width, height, target.data(), width, false);
  EXPECT_EQ(band.first, 8);  // rows 8..10 of 18 show frame row 2 (row * 5 / 18 == 2)
  EXPECT_EQ(band.last, 11);
  EXPECT_TRUE(
      scaler.Draw(frame, host::WindowScaling::Nearest, width, height, target.data(), width, false)
          .empty());
}

void WaitForRetraceStart() {
  while (platform::InPort(0x3DA) & 0x08) {}
  while (!(platform::InPort(0x3DA) & 0x08)) {}
}

// A program that waits three retraces, then for a key, and ends with its character as the
// exit code.
void WaitForAKeyThenSayIt() {
  for (int i = 0; i < 3; ++i) WaitForRetraceStart();
  while (!platform::KeyAvailable()) WaitForRetraceStart();
  const char key = platform::ReadKey();
  platform::Exit(static_cast<uint8_t>(key));
}

TEST(MachineLink, TypesKeysAtTheNextRetraceAndTheNewestFrameWins) {
  int wakes = 0;
  host::MachineLink link([&wakes] { ++wakes; }, pc::NumLockFlag);
  link.KeepFrameTimes();
  std::ostringstream err;
  host::Run run(pc::MachineOptions{}, err);
  run.Attach(link);
  link.Type(Keystroke{0x1E, false, true});  // Shift+a
  EXPECT_EQ(run.Execute(WaitForAKeyThenSayIt), 'A');

  pc::Frame taken;
  ASSERT_TRUE(link.TakeFrame(taken));
  // The retrace the key was read in: its frame is shown to its end as the program ends.
  EXPECT_EQ(taken.number, 3u);
  link.Shown(taken.number);
  const std::vector<host::MachineLink::FrameTimes> times = link.frame_times();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0].number, 1u);
  EXPECT_EQ(times[0].shown_us, -1);  // frames 1 and 2, which the window never took
  EXPECT_EQ(times[1].shown_us, -1);
  EXPECT_GE(times[2].shown_us, 0);
  EXPECT_FALSE(link.TakeFrame(taken));
  EXPECT_EQ(wakes, 1);  // woken once, since the window never said it had woken
}

TEST(MachineLink, AClosedWindowStopsTheProgramAtItsNextRetraceWithExitCode0) {
  host::MachineLink link([] {}, pc::NumLockFlag);
  std::ostringstream err;
  host::Run run(pc::MachineOptions{}, err);
  run.Attach(link);
  link.Close();
  EXPECT_EQ(run.Execute(WaitForAKeyThenSayIt), 0);
  EXPECT_EQ(run.machine().frame_count(), 1u);  // stopped at the start of the first retrace
}

TEST(MachineLink, StartsTheMachineWithTheHostsLocksAndItsLeds) {
  // Caps Lock on at the host, Num Lock off: the BIOS flags and the LEDs follow before the
  // program's first statement.
  host::MachineLink link([] {}, pc::CapsLockFlag);
  std::ostringstream err;
  host::Run run(pc::MachineOptions{}, err);
  run.Attach(link);
  EXPECT_EQ(run.Execute([] {}), 0);
  EXPECT_EQ(run.machine().ReadByte(pc::BiosDataSegment, pc::keyboard_data::Flags) & pc::LockFlags,
            pc::CapsLockFlag);
  EXPECT_EQ(link.leds(), pc::CapsLockLed);
}

}  // namespace
}  // namespace window_test
