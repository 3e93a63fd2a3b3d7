// --screenshot: exact PNGs of the composed frame, 8-bit palette ones where its colours fit one
// table, written whole or not at all, and a line on standard error for each frame the run never
// reached.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "demo_programs.h"
#include "host/options.h"
#include "host/screenshot.h"
#include "host_test_support.h"
#include "palette_frames.h"

namespace kaax_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The PNG holds the frame's indices as they are and its DAC widened to 8 bits, fully opaque.
void ExpectPngIsFrame(const std::filesystem::path& file, const pc::Frame& frame) {
  const StoredPng png = ReadStoredPng(file);
  // An ASSERT here leaves only this helper, not the test that called it. It guards the checks
  // below, which need a decoded picture.
  ASSERT_EQ(png.error, 0u) << lodepng_error_text(png.error);
  EXPECT_EQ(png.colour_type, LCT_PALETTE);
  EXPECT_EQ(png.bit_depth, 8u);
  ASSERT_EQ(png.width, frame.width);
  ASSERT_EQ(png.height, frame.height);
  // Compared inside EXPECT_TRUE so that a mismatch prints one sentence instead of two lists of
  // tens of thousands of indices.
  EXPECT_TRUE(png.pixels == frame.pixels) << "the PNG's indices differ from the composed frame";
  ASSERT_EQ(png.palette.size(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    const pc::DacColour dac = frame.palette[i];
    const std::array<unsigned char, 4> expected = {host::WidenDacComponent(dac.red),
                                                   host::WidenDacComponent(dac.green),
                                                   host::WidenDacComponent(dac.blue), 255};
    ASSERT_EQ(png.palette[i], expected) << "palette entry " << i;
  }
}

TEST(WidenDacComponent, SpreadsTheSixBitLevelsOverTheFullEightBitRange) {
  // Each result is the level times four plus its top two bits: 16 gives 64 + 1 = 65, and 63 gives
  // 252 + 3 = 255. Times four alone would leave full white at 252. The pairs 15 and 16, and 31 and
  // 32, lie on either side of a step in those top bits.
  const std::pair<uint8_t, uint8_t> levels[] = {{0, 0},    {1, 4},    {15, 60},  {16, 65},
                                                {31, 125}, {32, 130}, {62, 251}, {63, 255}};
  for (const auto& [six_bit, eight_bit] : levels)
    EXPECT_EQ(host::WidenDacComponent(six_bit), eight_bit) << int{six_bit};
}

class KaaxScreenshot : public ScratchFolder {};

// The numbered-frames program redraws the whole screen every frame, which takes a 386 several
// frames: these run with no CPU time, as ComposedFrame's machine does.
TEST_F(KaaxScreenshot, WritesTheComposedGraphicsFrameAsAnExactPalettePng) {
  // The run goes on to frame 6, so the shot of frame 4 is taken in passing and not as the run
  // ends.
  const KaaxRun run = RunKaaxWith(
      {"--headless", "--cycles", "none", "--screenshot", "4:" + PathOf("four.png"), "--until", "6"},
      demo::DrawNumberedFrames);
  ASSERT_EQ(run.exit_code, host::ExitStoppedByUntil) << run.err;

  // The frame to compare with comes from a separate run of the same program, so the program must
  // draw the same thing each time.
  const pc::Frame frame = ComposedFrame(demo::DrawNumberedFrames, 4);
  ExpectPngIsFrame(folder / "four.png", frame);

  // What a viewer sees, independent of the composition: the program's pattern, frame 4's
  // number in the corner, and its DAC levels (entry 37 is 37, 9, 26 of 63).
  const StoredPng png = ReadStoredPng(folder / "four.png");
  ASSERT_EQ(png.width, 320u);
  ASSERT_EQ(png.height, 200u);
  EXPECT_EQ(png.pixels[0], 4);
  // The corner pixel holds the frame number and is left out; its three neighbours show that the
  // number covers no more than that pixel, and 319,199 is the last pixel of the picture.
  for (const auto& [x, y] : {std::pair{1, 0}, {2, 0}, {3, 0}, {317, 13}, {100, 100}, {319, 199}}) {
    EXPECT_EQ(png.pixels[static_cast<size_t>(y) * 320 + x], demo::PatternColour(x, y))
        << x << "," << y;
  }
  // Worked by the widening rule: 37 gives 148 + 2 = 150, 9 gives 36 + 0 = 36, and 26 gives 104 + 1
  // = 105.
  const std::array<unsigned char, 4> entry_37 = {150, 36, 105, 255};
  EXPECT_EQ(png.palette[37], entry_37);
}

TEST_F(KaaxScreenshot, TakesEveryRequestedFrameIncludingTheLastOneOfUntil) {
  // The requests are out of order and name frame 3 twice: each must still get its own file, and
  // frame 3 must be written before --until stops the run there.
  const KaaxRun run = RunKaaxWith(
      {"--headless", "--cycles", "none", "--screenshot", "3:" + PathOf("c.png"), "--screenshot",
       "1:" + PathOf("a.png"), "--screenshot", "3:" + PathOf("b.png"), "--until", "3"},
      demo::DrawNumberedFrames);
  EXPECT_EQ(run.exit_code, host::ExitStoppedByUntil);
  EXPECT_EQ(run.err, "kaax: stopped at frame 3 (--until)\n");
  const std::pair<const char*, unsigned char> shots[] = {{"a.png", 1}, {"b.png", 3}, {"c.png", 3}};
  for (const auto& [name, frame_number] : shots) {
    const StoredPng png = ReadStoredPng(folder / name);
    ASSERT_EQ(png.error, 0u) << name;
    EXPECT_EQ(png.pixels[0], frame_number) << name;
  }
  EXPECT_EQ(FilesInFolder().size(), 3u) << "no temporary file is left behind";
}

TEST_F(KaaxScreenshot, WritesTheTextScreenAtItsOwnSize) {
  const KaaxRun run = RunKaaxWith(
      {"--headless", "--screenshot", "2:" + PathOf("text.png"), "--until", "2"}, demo::ShowText);
  ASSERT_EQ(run.exit_code, host::ExitStoppedByUntil) << run.err;
  const pc::Frame frame = ComposedFrame(demo::ShowText, 2);
  EXPECT_TRUE(frame.text);
  // The size is 80 by 25 characters in cells of 9 by 16 dots.
  EXPECT_EQ(frame.width, 720);
  EXPECT_EQ(frame.height, 400);
  ExpectPngIsFrame(folder / "text.png", frame);
}

TEST_F(KaaxScreenshot, SaysWhichScreenshotsTheRunNeverReachedAndExitsWith1) {
  // The program returns after its second frame: the shot of frame 2 is still taken, while frame 9
  // never comes. The missing file turns what would be exit code 0 into 1.
  demo::frames_to_run = 2;
  const KaaxRun run = RunKaaxWith({"--headless", "--screenshot", "2:" + PathOf("two.png"),
                                   "--screenshot", "9:" + PathOf("nine.png")},
                                  demo::ReturnAfterFrames);
  EXPECT_EQ(run.exit_code, host::ExitHostFailure);  // an output asked for was not written
  EXPECT_EQ(run.err, "kaax: no screenshot " + PathOf("nine.png") +
                         ": the run ended before frame 9, after 2 retraces\n");
  EXPECT_THAT(FilesInFolder(), ElementsAre("two.png"));
}

TEST_F(KaaxScreenshot, AMissedScreenshotLeavesTheRunsRecordingWhole) {
  // The program ends at frame 4, so --until 50 is never reached; it is given because a headless
  // recording is refused without a limit.
  demo::frames_to_run = 4;
  const KaaxRun run = RunKaaxWith({"--headless", "--screenshot", "9:" + PathOf("nine.png"),
                                   "--record", PathOf("run.gif"), "--until", "50"},
                                  demo::ReturnAfterFrames);
  EXPECT_EQ(run.exit_code, host::ExitHostFailure);
  EXPECT_THAT(run.err, HasSubstr("no screenshot " + PathOf("nine.png")));
  EXPECT_THAT(FilesInFolder(), ElementsAre("run.gif"));
}

TEST_F(KaaxScreenshot, AFileThatCannotBeWrittenStopsTheRunAndLeavesNothingBehind) {
  // A folder where the picture should go: the rename onto it fails after the PNG was written.
  std::filesystem::create_directory(folder / "taken.png");
  // This program never returns by itself, so the run can end only through the failed write at
  // frame 2. The shot of frame 3 must then never be made.
  const KaaxRun run = RunKaaxWith({"--headless", "--screenshot", "2:" + PathOf("taken.png"),
                                   "--screenshot", "3:" + PathOf("later.png")},
                                  demo::CountRetracesForever);
  EXPECT_EQ(run.exit_code, host::ExitHostFailure);
  EXPECT_THAT(run.err, ::testing::StartsWith("kaax: cannot write " + PathOf("taken.png") + ": "));
  EXPECT_THAT(run.err, HasSubstr("directory"));
  EXPECT_EQ(demo::retraces_seen, 2u) << "the run stops at the frame that failed";
  // Only the folder made above remains: no later.png, and no temporary file from the rename that
  // failed.
  EXPECT_THAT(FilesInFolder(), ElementsAre("taken.png"));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "taken.png"));
}

class WriteIndexedPng : public ScratchFolder {
 protected:
  // Every index once per row, over a palette of 256 different colours.
  static pc::Frame AllIndices(uint16_t width, uint16_t height) {
    pc::Frame frame;
    // The number comes back in the error message for an empty frame, which the failure test
    // expects as "frame 7".
    frame.number = 7;
    frame.width = width;
    frame.height = height;
    for (int y = 0; y < height; ++y) {
      // The sum wraps at 256: in a frame 256 wide, row 1 runs from 1 to 255 and ends with 0.
      // Shifting each row makes a swapped or repeated row show up.
      for (int x = 0; x < width; ++x) frame.pixels.push_back(static_cast<uint8_t>(x + y));
    }
    for (int i = 0; i < 256; ++i) {
      // Red holds the low six bits of i and green its upper six, so the two together tell all 256
      // entries apart: 0 and 64 share red 0 but have green 63 and 47. All the components stay
      // within the DAC's 0 to 63.
      frame.palette[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(63 - (i >> 2)),
                          static_cast<uint8_t>((i * 7) & 63)};
    }
    return frame;
  }
};

TEST_F(WriteIndexedPng, ReplacesAnExistingFileWithTheFrame) {
  std::ofstream(folder / "shot.png") << "an older file";
  const pc::Frame frame = AllIndices(256, 3);
  // An empty result means success. The host:: is needed, since inside these tests the bare name
  // means the fixture class.
  EXPECT_EQ(host::WriteIndexedPng(frame, folder / "shot.png"), std::nullopt);
  ExpectPngIsFrame(folder / "shot.png", frame);
  EXPECT_THAT(FilesInFolder(), ElementsAre("shot.png"));
}

// A frame the beam showed with several palettes, decoded back pixel by pixel: one table of the
// colours it shows while they fit in 256 (the rest of it black), truecolour past that.
TEST_F(WriteIndexedPng, AFrameOfSeveralPalettesShowsEachRowsColoursExactly) {
  struct PaletteCase {
    const char* name;
    pc::Frame frame;
    LodePNGColorType type;
    size_t colours_shown;
  };
  const PaletteCase cases[] = {
      {"seven colours", TwoPaletteFrame(), LCT_PALETTE, 7},
      {"512 colours", FiveHundredColourFrame(), LCT_RGB, 512},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = folder / "shot.png";
    // Both cases write to the same file, so the second also replaces a picture of the other colour
    // type.
    ASSERT_EQ(host::WriteIndexedPng(c.frame, file), std::nullopt);
    const StoredPng png = ReadStoredPng(file);
    ASSERT_EQ(png.error, 0u) << lodepng_error_text(png.error);
    ASSERT_EQ(png.colour_type, c.type);
    EXPECT_EQ(png.bit_depth, 8u);
    ASSERT_EQ(png.width, c.frame.width);
    ASSERT_EQ(png.height, c.frame.height);
    // Gathers the distinct colours met, so that the count below confirms that each frame really
    // shows as many as its case says.
    std::set<std::array<uint8_t, 3>> shown;
    for (int y = 0; y < c.frame.height; ++y) {
      for (int x = 0; x < c.frame.width; ++x) {
        const size_t i = static_cast<size_t>(y) * c.frame.width + x;
        std::array<uint8_t, 3> rgb;
        if (c.type == LCT_PALETTE) {
          // A palette picture stores an index for each pixel, and at() throws if one lies beyond
          // the table.
          const std::array<unsigned char, 4>& entry = png.palette.at(png.pixels[i]);
          rgb = {entry[0], entry[1], entry[2]};
        } else {
          // Truecolour takes three bytes a pixel, so pixel i starts at byte 3i: in a picture 320
          // wide, x 2 and y 1 give pixel 322 and byte 966.
          rgb = {png.pixels[3 * i], png.pixels[3 * i + 1], png.pixels[3 * i + 2]};
        }
        ASSERT_EQ(rgb, ShownRgb(c.frame, x, y)) << x << "," << y;
        shown.insert(rgb);
      }
    }
    EXPECT_EQ(shown.size(), c.colours_shown);
    // The truecolour picture has no table to look at. In the seven-colour one, entries 7 to 255
    // must be opaque black.
    if (c.type != LCT_PALETTE) continue;
    ASSERT_EQ(png.palette.size(), 256u);
    for (size_t i = c.colours_shown; i < 256; ++i) {
      ASSERT_EQ(png.palette[i], (std::array<unsigned char, 4>{0, 0, 0, 255})) << "entry " << i;
    }
  }
}

TEST_F(WriteIndexedPng, NamesTheFileAndTheCauseWhenItCannotWrite) {
  struct FailureCase {
    const char* name;
    pc::Frame frame;
    std::filesystem::path file;
    const char* cause;
  };
  // One case fails in the file system, the other before any file is needed, since a frame of 0 by
  // 0 has nothing to store. The two must report in the same form, file first and then cause.
  const FailureCase cases[] = {
      {"folder gone", AllIndices(4, 4), folder / "gone" / "x.png", "No such file or directory"},
      {"empty frame", AllIndices(0, 0), folder / "empty.png", "frame 7 is empty (0x0)"},
  };
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.name);
    const std::optional<std::string> error = host::WriteIndexedPng(failure.frame, failure.file);
    // An ASSERT, because the lines below read the message and there is none after a success.
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, ::testing::StartsWith("cannot write " + failure.file.string() + ": "));
    EXPECT_THAT(*error, HasSubstr(failure.cause));
  }
  // Neither failure may leave a trace: the absent folder is not created, and no partial picture
  // remains.
  EXPECT_THAT(FilesInFolder(), IsEmpty());
}

}  // namespace
}  // namespace kaax_test
