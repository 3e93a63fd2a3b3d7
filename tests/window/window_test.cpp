// kaax in a real window on a virtual display: the picture at 4:3 above the LED strip, keys
// typed with xdotool arriving as a PC keyboard's, Caps Lock lighting its lamp, and the intro's
// show seen in the window until a key ends it with the farewell line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/window/layout.h"
#include "host/window/led_strip.h"
#include "virtual_display.h"
#include "window_demo_picture.h"

namespace window_test {
namespace {

using ::testing::HasSubstr;

class KaaxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kaax-window-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (!display_.started()) GTEST_SKIP() << "Xvfb cannot start here (apt-get install xvfb)";
    if (display_.Run({"xdotool", "version"}, folder_) != 0)
      GTEST_SKIP() << "xdotool is not installed";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Where the picture and the strip are in a capture of the whole window.
  static host::WindowLayout LayoutOf(const Capture& capture) {
    return host::LayOut(
        host::Size{static_cast<int>(capture.width), static_cast<int>(capture.height)}, {4, 3},
        true);
  }
  // The colour at the middle of frame pixel (x, y) of a 320x200 frame.
  static uint32_t FramePixel(const Capture& capture, const host::Rect& picture, int x, int y) {
    return capture.at(picture.x + (2 * x + 1) * picture.w / 640,
                      picture.y + (2 * y + 1) * picture.h / 400);
  }
  static bool LampLit(const Capture& capture, const host::Rect& strip, const host::Rect& lamp) {
    return capture.at(strip.x + lamp.x + 2, strip.y + lamp.y + lamp.h / 2) == host::LampLitColour;
  }
  void Type(const std::string& window, const std::vector<std::string>& keys) {
    display_.Run({"xdotool", "windowfocus", "--sync", window}, folder_);
    std::vector<std::string> command = {"xdotool", "key", "--delay", "60"};
    command.insert(command.end(), keys.begin(), keys.end());
    ASSERT_EQ(display_.Run(command, folder_), 0);
  }

  VirtualDisplay display_;
  std::filesystem::path folder_;
};

TEST_F(KaaxWindow, ShowsThePictureAtFourToThreeAboveTheStripAndTypesKeysAsAPcKeyboard) {
  const Process kaax = display_.Start({KAAX_WINDOW_DEMO}, folder_, "kaax");
  ASSERT_GT(kaax.pid, 0);
  const auto window = display_.FindWindow(folder_);
  ASSERT_TRUE(window) << Contents(kaax.err_file);

  constexpr uint32_t Red = 0xFFFF0000, Green = 0xFF00FF00, White = 0xFFFFFFFF;
  const Capture capture = display_.CaptureUntil(*window, folder_, [](const Capture& c) {
    const host::WindowLayout layout = LayoutOf(c);
    return FramePixel(c, layout.picture, 300, 150) == Green;
  });
  ASSERT_GT(capture.width, 0u);
  const host::WindowLayout layout = LayoutOf(capture);
  EXPECT_EQ(layout.picture.w * 3, layout.picture.h * 4);
  for (const auto& [x, y] :
       {std::pair{0, 0}, {39, 39}, {40, 100}, {159, 199}, {160, 0}, {319, 199}}) {
    EXPECT_EQ(FramePixel(capture, layout.picture, x, y),
              window_demo::ColourAt(x, y) == window_demo::White ? White
              : window_demo::ColourAt(x, y) == window_demo::Red ? Red
                                                                : Green)
        << x << "," << y;
  }
  // The white square is as tall as 1.2 times its width, as on a 4:3 monitor.
  int square_w = 0, square_h = 0;
  while (capture.at(layout.picture.x + square_w, layout.picture.y + 1) == White) ++square_w;
  while (capture.at(layout.picture.x + 1, layout.picture.y + square_h) == White) ++square_h;
  EXPECT_NEAR(static_cast<double>(square_h) / square_w, 1.2, 0.05);
  // The strip along the bottom, the lamps dark: the virtual display's locks are all off.
  EXPECT_EQ(capture.at(layout.strip.x + 1, layout.strip.y + 1), host::StripCaseColour);
  const host::LampPlaces lamps = host::PlaceLamps(host::Size{layout.strip.w, layout.strip.h});
  for (const host::Rect& lamp : {lamps.num, lamps.caps, lamps.scroll})
    EXPECT_FALSE(LampLit(capture, layout.strip, lamp));

  Type(*window, {"a", "shift+a", "F1", "Up", "KP_Enter", "ctrl+c", "BackSpace", "Escape"});
  EXPECT_EQ(WaitForExit(kaax), 0) << Contents(kaax.err_file);
  EXPECT_EQ(Contents(kaax.out_file),
            "key 1E61\nkey 1E41\nkey 3B00\nkey 4800\nkey 1C0D\nkey 2E03\nkey 0E08\nkey 011B\n");
}

TEST_F(KaaxWindow, CapsLockLightsItsLampAndPutsNothingInTheBuffer) {
  const Process kaax = display_.Start({KAAX_WINDOW_DEMO}, folder_, "kaax");
  ASSERT_GT(kaax.pid, 0);
  const auto window = display_.FindWindow(folder_);
  ASSERT_TRUE(window) << Contents(kaax.err_file);
  const auto caps_lit = [](const Capture& c) {
    const host::WindowLayout layout = LayoutOf(c);
    return LampLit(c, layout.strip,
                   host::PlaceLamps(host::Size{layout.strip.w, layout.strip.h}).caps);
  };
  Capture capture =
      display_.CaptureUntil(*window, folder_, [](const Capture& c) { return c.width > 0; });
  EXPECT_FALSE(caps_lit(capture));

  Type(*window, {"Caps_Lock"});
  capture = display_.CaptureUntil(*window, folder_, caps_lit);
  EXPECT_TRUE(caps_lit(capture));
  const host::WindowLayout layout = LayoutOf(capture);
  const host::LampPlaces lamps = host::PlaceLamps(host::Size{layout.strip.w, layout.strip.h});
  EXPECT_FALSE(LampLit(capture, layout.strip, lamps.num));
  EXPECT_FALSE(LampLit(capture, layout.strip, lamps.scroll));

  Type(*window, {"Caps_Lock"});
  capture = display_.CaptureUntil(*window, folder_, [&](const Capture& c) { return !caps_lit(c); });
  EXPECT_FALSE(caps_lit(capture));
  Type(*window, {"Escape"});
  EXPECT_EQ(WaitForExit(kaax), 0) << Contents(kaax.err_file);
  EXPECT_EQ(Contents(kaax.out_file), "key 011B\n");  // the lock keys left nothing to read
}

TEST_F(KaaxWindow, ShowsTheIntrosShowUntilAKeyEndsItWithTheFarewellLine) {
  const std::filesystem::path data = KAAX_DATA_FOLDER;
  if (!std::filesystem::exists(data / "kaax.dat"))
    GTEST_SKIP() << "the data files are not built in " << data;
  for (const char* name : {"kaax.dat", "kaax.ovr"}) {
    if (std::filesystem::exists(data / name))
      std::filesystem::copy_file(data / name, folder_ / name);
  }
  // The show as the headless run composes it, for its colours and its picture.
  constexpr int ReferenceFrame = 700;
  ASSERT_EQ(display_.Run({KAAX_BINARY, "--headless", "--seed", "1", "--screenshot",
                          std::to_string(ReferenceFrame) + ":reference.png", "--until",
                          std::to_string(ReferenceFrame)},
                         folder_),
            124);
  Capture reference;
  ASSERT_EQ(lodepng::decode(reference.rgb, reference.width, reference.height,
                            (folder_ / "reference.png").string(), LCT_RGB, 8),
            0u);
  const uint32_t frame_colour = reference.at(1, 13);  // the frame's top line

  const Process kaax = display_.Start({KAAX_BINARY, "--seed", "1"}, folder_, "kaax");
  ASSERT_GT(kaax.pid, 0);
  const auto window = display_.FindWindow(folder_);
  ASSERT_TRUE(window) << Contents(kaax.err_file);
  // The show runs once the frame stands around the picture, the slide-in over.
  const auto framed = [&](const Capture& c) {
    const host::Rect picture = LayoutOf(c).picture;
    for (int x = 2; x < 319; x += 7) {
      if (FramePixel(c, picture, x, 13) != frame_colour ||
          FramePixel(c, picture, x, 199) != frame_colour)
        return false;
    }
    return true;
  };
  const Capture first = display_.CaptureUntil(*window, folder_, framed, std::chrono::seconds(30));
  ASSERT_TRUE(framed(first)) << "the frame never stood around the picture";
  const host::Rect picture = LayoutOf(first).picture;
  const auto inside = [](int x, int y) { return x >= 2 && x <= 318 && y >= 14 && y <= 198; };
  // The bobs: a later capture, framed too (no scroll under way), differs inside the frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto moved_on = [&](const Capture& c) {
    if (!framed(c)) return false;
    for (int y = 14; y < 199; y += 2) {
      for (int x = 2; x < 319; x += 2) {
        if (FramePixel(c, picture, x, y) != FramePixel(first, picture, x, y)) return true;
      }
    }
    return false;
  };
  const Capture second = display_.CaptureUntil(*window, folder_, moved_on);
  EXPECT_TRUE(moved_on(second)) << "no bob moved";

  // The picture: most of it as the headless run shows it, the rest under the bobs.
  int same = 0, samples = 0;
  for (int y = 0; y < 200; y += 2) {
    for (int x = 0; x < 320; x += 2) {
      if (!inside(x, y)) continue;
      ++samples;
      same += FramePixel(first, picture, x, y) == reference.at(x, y);
    }
  }
  EXPECT_GT(same, samples / 2) << "the window does not show the show's picture";

  Type(*window, {"space"});
  EXPECT_EQ(WaitForExit(kaax, std::chrono::seconds(30)), 0) << Contents(kaax.err_file);
  EXPECT_THAT(Contents(kaax.out_file), HasSubstr("Enjoy the following stuff, bye !"));
}

}  // namespace
}  // namespace window_test
