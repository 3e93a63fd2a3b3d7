// The window's parts without a display: the key places of SDL and the browser, the letterboxed
// layout and the LED strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/key_places.h"
#include "host/options.h"
#include "host/run.h"
#include "host/window/layout.h"
#include "host/window/led_strip.h"
#include "host/window/sdl_keys.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace window_test {
namespace {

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
    const std::optional<frontend::KeyPlace> place = frontend::KeyPlaceOfDomCode(c.dom_code);
    const std::optional<pc::Keystroke> stroke = host::KeystrokeFor(c.scancode, KMOD_NONE);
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
  for (const frontend::KeyPlace& place : frontend::KeyPlaces()) {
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
    EXPECT_FALSE(frontend::KeyPlaceOfDomCode(code)) << code;
  EXPECT_FALSE(frontend::KeyPlaceOfUsage(SDL_SCANCODE_LSHIFT));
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

}  // namespace
}  // namespace window_test
