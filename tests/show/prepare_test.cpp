// The show's preparation as the frame loop finds it: both display pages with the picture, its
// frame, the signature and the six bobs in their own colours, and bobs that start above a page.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/dos/random.h"
#include "show_fixture.h"

namespace kaax_test {
namespace {

// Stops the run at the first pass's page flip, before any bob has moved.
void StopAtFirstPass(ShowRun& run) {
  run.on_pass = [](int pass) {
    if (pass == 1) throw pc::MachineStopped{99};
  };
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
      ASSERT_EQ(run.machine().vga.planes.plane[plane][offset], 0) << "plane " << plane << " byte " << offset;
  EXPECT_EQ(ReadPage(run.machine(), 1), ExpectedShowPage(run.machine(), 1, {}));
}

}  // namespace
}  // namespace kaax_test
