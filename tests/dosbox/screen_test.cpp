// KAAX.COM's run-time on DOSBox's screen, as a user sees it in DOSBox's window on a virtual
// display: a run-time error in the show's graphics mode is there to read.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>

#include "dosbox_support.h"
#include "virtual_display.h"

namespace kaax_test {
namespace {

// DOSBox draws mode 13h's 320 x 200 doubled: 16 x 16 pixels a character, from the window's
// top left, which is the display's without a window manager.
constexpr int CharacterPixels = 16;
constexpr int WindowWidth = 640;

// One past the rightmost bright pixel of text line `line`, 0 when the line is black.
int LineEnd(const window_test::Capture& capture, int line) {
  int end = 0;
  for (int y = line * CharacterPixels; y < (line + 1) * CharacterPixels; ++y)
    for (int x = 0; x < WindowWidth && x < static_cast<int>(capture.width); ++x)
      if ((capture.at(x, y) >> 16 & 0xFF) > 128 && x + 1 > end) end = x + 1;
  return end;
}

// A picture cut short of its palette block: the show stops with run-time error 100 while the
// VGA is unchained and in the picture's colours. "Runtime error 100" must stand on the line
// below the one it was on, 17 characters long, not drawn black on black.
TEST(DosboxScreen, ARunTimeErrorInGraphicsIsReadable) {
  window_test::VirtualDisplay display;
  if (!display.started()) GTEST_SKIP() << "no Xvfb";
  constexpr size_t PictureBytes = 700;  // a header and some pixels, less than a palette block
  const DosboxRun run{FreshFolder("drive"), {"KAAX", "PAUSE"}};
  std::filesystem::copy_file(KAAX_DOS_DIR "/KAAX.COM", run.drive / "KAAX.COM");
  const std::vector<uint8_t> picture = ReadBytes(KAAX_PICTURE_FILE);
  WriteBytes(run.drive / "KAAX.DAT", {picture.begin(), picture.begin() + PictureBytes});
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, run.drive / "KAAX.OVR");
  const std::filesystem::path conf = WriteDosboxConfig(run);
  const std::filesystem::path home = DosboxHome(run);
  const window_test::Process dosbox =
      display.Start({"env", "HOME=" + home.string(), "SDL_AUDIODRIVER=dummy", KAAX_DOSBOX, "-conf",
                     conf.string()},
                    home, "dosbox");
  ASSERT_GT(dosbox.pid, 0) << "DOSBox did not start";

  const auto within = [](int end, int characters) {
    return end > (characters - 1) * CharacterPixels && end <= characters * CharacterPixels;
  };
  const window_test::Capture capture = display.CaptureUntil(
      "root", home,
      [&](const window_test::Capture& shown) {
        return LineEnd(shown, 0) == 0 && within(LineEnd(shown, 1), 17);
      },
      std::chrono::seconds(60));
  ::kill(dosbox.pid, SIGKILL);
  ::waitpid(dosbox.pid, nullptr, 0);
  EXPECT_EQ(LineEnd(capture, 0), 0) << "the line above the report";
  EXPECT_TRUE(within(LineEnd(capture, 1), 17))
      << "the report's line ends at " << LineEnd(capture, 1) << " pixels; the screen is "
      << home / "capture.png";
}

}  // namespace
}  // namespace kaax_test
