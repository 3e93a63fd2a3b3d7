// The show's preparation: the picture's slide into view in the dark and then in sight, the band
// colour blacked out; both display pages as the frame loop finds them, with the picture, its
// frame, the signature and the six bobs in their own colours, and bobs that start above a page.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/runtime/random.h"
#include "show_fixture.h"

namespace kaax_test {
namespace {

// Stops the run at the first pass's page flip, before any bob has moved.
void StopAtFirstPass(ShowRun& run) {
  run.on_pass = [](int pass) {
    if (pass == 1) throw pc::MachineStopped{99};
  };
}

// Page 0 is drawn and slid 80 steps down with the screen dark, so every frame from the mode set
// up to the slide's bottom is black. The screen comes on at the bottom: the bottom's frame shows
// page 0 from row 160 over the still empty page 1, and each step up two rows more, in the
// picture's colours. The last step's frame is composed only in the first pass's wait, after the
// rest of the preparation. The band's colour register keeps the picture's colour until the bobs
// are placed and is black from the first flip on.
TEST(ShowPreparation, SlidesThePictureInInTheDarkThenInSightAndBlacksOutTheBandColour) {
  ShowRun run;
  run.want_frame = [&run](uint64_t retrace) {
    return run.machine().video_bios.mode() == 0x13 &&
           (run.SlideEnd() == 0 || retrace <= run.SlideEnd());
  };
  run.on_pass = [&run](int pass) {
    if (pass == 1) run.wanted_frames.insert(run.Flips().back());
    if (pass == 2) throw pc::MachineStopped{99};
  };

  ASSERT_EQ(run.Run(), 99);

  std::vector<uint64_t> dark, lit;
  for (const auto& [retrace, frame] : run.Frames()) {
    if (retrace <= run.SlideEnd()) (IsBlack(frame) ? dark : lit).push_back(retrace);
  }
  ASSERT_EQ(lit.size(), 81u) << "the bottom and the 80 steps up";
  const uint64_t bottom = lit.front();
  ASSERT_EQ(lit.back(), run.SlideEnd());
  ASSERT_GE(dark.size(), 80u) << "the 79 steps before the bottom and the frames before them";
  EXPECT_EQ(dark.back(), bottom - 1);
  for (uint64_t k = 1; k <= 79; ++k)
    EXPECT_EQ(run.LatchedStart(bottom - k), 160 * (80 - k)) << "step " << 80 - k;

  const Page page0 = ExpectedPicturePage(run.machine());
  const Page page1(PageRows * PageColumns, 0);
  const std::vector<Rgb> palette = TestPalette();
  for (uint64_t k = 0; k < 80; ++k) {
    SCOPED_TRACE(testing::Message() << "step up " << k);
    const pc::Frame& frame = run.Frames().at(bottom + k);
    EXPECT_EQ(run.LatchedStart(bottom + k), 160 * (80 - k));
    EXPECT_TRUE(ShowsView(frame, ViewAt(static_cast<uint16_t>(160 * (80 - k)), page0, page1)));
    for (int n = 0; n < 256; ++n) {
      ASSERT_EQ(frame.palette[n].red, palette[n].red >> 2) << "register " << n;
      ASSERT_EQ(frame.palette[n].green, palette[n].green >> 2) << "register " << n;
      ASSERT_EQ(frame.palette[n].blue, palette[n].blue >> 2) << "register " << n;
    }
  }
  const pc::DacColour band = run.Frames().at(run.Flips()[0]).palette[BandColour];
  EXPECT_EQ(band.red + band.green + band.blue, 0) << "register 20 at the first flip";
}

// Every bob is drawn from an image copy that no save slot covers, so all six show their art's
// colours - bobs 2 and 3, which wear the same image, alike - on both pages.
TEST(ShowPreparation, PutsPictureFrameSignatureAndSixBobsInTheirOwnColoursOnBothPages) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ShowRun run(RunSetup().WithSeed(seed));
    StopAtFirstPass(run);

    ASSERT_EQ(run.Run(), 99);

    for (int page = 0; page < 2; ++page) {
      const Page shown = ReadPage(run.machine(), page);
      const Page expected = ExpectedShowPage(run.machine(), page, {});
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < PageColumns; ++x)
          ASSERT_EQ(shown[y * PageColumns + x], expected[y * PageColumns + x])
              << "page " << page << " pixel (" << x << ", " << y << ")";
    }
  }
}

// The bobs' start as the show draws it from the generator: per bob a speed, then a row.
struct BobStart {
  int16_t dy, y;
};
std::vector<BobStart> StartsFor(uint32_t seed) {
  pc::RandomGenerator random;
  random.Seed(seed);
  std::vector<BobStart> starts;
  for (int i = 0; i < 6; ++i) {
    const auto dy = static_cast<int16_t>(1 + random.Next(4));
    starts.push_back({dy, static_cast<int16_t>(random.Next(160))});
  }
  return starts;
}

// A row under the half step would put page 1's copy above its page, over the bytes behind page
// 0; it starts at row 0 instead, and page 0 keeps the drawn row.
TEST(ShowPreparation, StartsAPage1RowThatWouldLieAbovePage1AtRow0) {
  uint32_t seed = 1;
  while (true) {
    bool above = false;
    for (const BobStart& start : StartsFor(seed)) above |= start.y < start.dy;
    if (above) break;
    ++seed;
  }
  const std::vector<BobStart> starts = StartsFor(seed);
  ShowRun run(RunSetup().WithSeed(seed));
  StopAtFirstPass(run);

  ASSERT_EQ(run.Run(), 99);

  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " bob " << i + 1);
    EXPECT_EQ(Bobs[i]->y[0], starts[i].y);
    EXPECT_EQ(Bobs[i]->y[1], starts[i].y < starts[i].dy ? 0 : starts[i].y - starts[i].dy);
    EXPECT_EQ(Motions[i].dy[0], 2 * starts[i].dy);
    EXPECT_EQ(Motions[i].dy[1], 2 * starts[i].dy);
  }
  for (int plane = 0; plane < 4; ++plane)
    for (uint32_t offset = 16000; offset < 16384; ++offset)
      ASSERT_EQ(run.machine().vga.planes.Byte(plane, offset), 0)
          << "plane " << plane << " byte " << offset;
  EXPECT_EQ(ReadPage(run.machine(), 1), ExpectedShowPage(run.machine(), 1, {}));
}

}  // namespace
}  // namespace kaax_test
