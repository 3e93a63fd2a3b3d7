// The two data files cut at every length: the picture loader draws part of the same picture,
// refuses, or ends with run-time error 100, and never draws off its screen; the text line
// table keeps each whole line and a beginning of the line the cut went through.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "bad_files.h"
#include "display/display.h"
#include "picture/picture.h"
#include "plane_bytes.h"
#include "platform/pc/machine.h"
#include "scroller/scroller.h"

namespace kaax_test {
namespace {

constexpr uint16_t PictureX = 1, PictureY = 14;  // the show's place
constexpr size_t ScreenBytes = 200 * RowBytes;

void LoadAsTheShowDoes() {
  InitUnchained();
  SetDrawPage(0);
  LoadPicture("kaax.dat", PictureX, PictureY);
}

bool SameColours(const std::array<pc::DacColour, 256>& a, const std::array<pc::DacColour, 256>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
  }
  return true;
}

class CutFilesTest : public ScratchFolder {
 protected:
  struct Loaded {
    int exit_code;
    std::vector<uint8_t> screen;  // page 0's 200 rows, plane by plane
    bool outside_untouched;       // every byte past them, in all four planes, still 0
    std::array<pc::DacColour, 256> colours;
  };
  Loaded Load(const Bytes& file) {
    Write("kaax.dat", file);
    pc::MachineOptions options;
    options.current_directory = folder;
    std::ostringstream reports;
    options.error_output = &reports;
    pc::Machine machine(options);
    Loaded loaded{pc::RunProgram(machine, LoadAsTheShowDoes), {}, true, machine.vga.dac.colours};
    for (int p = 0; p < 4; ++p) {
      const PlaneBytes plane = CopyPlane(machine.vga.planes, p);
      loaded.screen.insert(loaded.screen.end(), plane.begin(), plane.begin() + ScreenBytes);
      for (size_t at = ScreenBytes; at < plane.size(); ++at)
        loaded.outside_untouched &= plane[at] == 0;
    }
    return loaded;
  }
};

TEST_F(CutFilesTest, APictureCutAnywhereDrawsPartOfItselfOrEndsWithError100) {
  const Bytes whole = SmallPicture();
  const Loaded full = Load(whole);
  ASSERT_EQ(full.exit_code, 0);
  const Loaded mode_set = Load({});  // refused: the mode set's colours, nothing drawn

  size_t drawn_before = 0;
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE("cut at " + std::to_string(size));
    const Loaded cut = Load(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
    EXPECT_TRUE(cut.outside_untouched);
    // Shorter than a header: refused. Shorter than a palette block: error 100.
    const int expected_exit = size >= 128 && size < 769 ? 100 : 0;
    ASSERT_EQ(cut.exit_code, expected_exit);
    size_t drawn = 0;
    for (size_t i = 0; i < cut.screen.size(); ++i) {
      if (cut.screen[i] == 0) continue;
      ++drawn;
      ASSERT_EQ(cut.screen[i], full.screen[i]) << "a pixel the whole file does not draw there";
    }
    // The bytes of a longer cut are those of a shorter one and more.
    if (expected_exit == 0) {
      EXPECT_GE(drawn, drawn_before);
      drawn_before = drawn;
    }
    // The last 769 bytes of a cut file are pixel data, so it never carries the palette.
    if (size < 128 || size >= 769) {
      EXPECT_TRUE(SameColours(cut.colours, mode_set.colours));
    }
  }
  EXPECT_FALSE(SameColours(full.colours, mode_set.colours));
}

TEST_F(CutFilesTest, AScrollerFileCutAnywhereKeepsItsWholeLinesAndABeginningOfTheCutOne) {
  const std::vector<std::string> text = {"Greetings from the lake", "", "to every scener at dusk"};
  const Bytes whole = ScrollerFile(text[0] + "\n" + text[1] + "\n" + text[2] + "\n");
  for (size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE("cut at " + std::to_string(size));
    Write("kaax.ovr", Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
    pc::MachineOptions options;
    options.current_directory = folder;
    pc::Machine machine(options);
    ASSERT_EQ(pc::RunProgram(machine, FillTextLines), 0);

    const int lines = LineCount - 1;
    ASSERT_GE(lines, 1);
    ASSERT_LE(lines, static_cast<int>(text.size()));
    for (int i = 0; i < lines; ++i) {
      const std::string entry(TextLines[2 + i].text, TextLines[2 + i].length);
      if (i + 1 < lines) {
        EXPECT_EQ(entry, text[i]);
      } else {
        EXPECT_EQ(entry, text[i].substr(0, entry.size()))
            << "the cut line is no beginning of its text";
      }
    }
  }
}

}  // namespace
}  // namespace kaax_test
