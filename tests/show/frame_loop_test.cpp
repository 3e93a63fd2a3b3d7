// The frame loop seen from outside: which passes change the text and what the band then shows,
// the light chase's steps and their frames, the keys that end the show, the pages after a long
// run and the colour registers when the show is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/pc/keyboard.h"
#include "platform/platform.h"
#include "scroller/scroller.h"
#include "show_fixture.h"

namespace kaax_test {
namespace {

const std::string kFallbackLine = "Fuck you, sucker! Dammned Intro-Cracker!";

std::string Line(int index) { return std::string(TextLines[index].text, TextLines[index].length); }

// Ends the show with a key seen at the test after pass `last`; asks for the frame shown by
// each pass in `look_at`.
void RunUntilPass(ShowRun& run, int last, std::vector<int> look_at = {}) {
  run.on_pass = [&run, last, look_at](int pass) {
    for (int p : look_at)
      if (p == pass) run.wanted_frames.insert(run.Flips().back());
    if (pass == last) run.machine().keyboard.Press(EscapeKey);
  };
}

// The band as a viewer sees it in the frame shown by `pass`: rows 1-8, columns 1-319.
void ExpectBandShows(ShowRun& run, int pass, const std::string& line) {
  Page expected(PageRows * PageColumns, 20);
  PutText(run.machine(), expected, 2, 1, 180, line);
  const pc::Frame& frame = run.Frames().at(run.Flips()[pass - 1]);
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 319; ++x)
      ASSERT_EQ(frame.at(x, y), expected[y * PageColumns + x]) << "pass " << pass << " \"" << line << "\" at (" << x << ", " << y << ")";
}

// Without a scroller file the table is the credit line, two empty lines and then the fallback
// line; the first change comes in pass 20 and then every 180 passes, each scrolling the band.
TEST(FrameLoop, ChangesTheTextInPasses20And200And380AndOnThroughTheFallbackTable) {
  ShowRun run;
  RunUntilPass(run, 570, {24, 204, 384, 564});

  ASSERT_EQ(run.Run(), 0);

  EXPECT_EQ(run.Flips().size(), 570u);
  EXPECT_EQ(run.ChangePasses(), (std::vector<int>{20, 200, 380, 560}));
  ExpectBandShows(run, 24, Line(1));
  ExpectBandShows(run, 204, "");
  ExpectBandShows(run, 384, "");
  ExpectBandShows(run, 564, kFallbackLine);   // 40 characters: the last two columns wrap
}

TEST(FrameLoop, OneLineScrollerFileShowsOnlyTheCreditLine) {
  ShowRun run(RunSetup().WithScroller("K\r\n"));
  RunUntilPass(run, 390, {24, 204, 384});

  ASSERT_EQ(run.Run(), 0);

  EXPECT_EQ(run.ChangePasses(), (std::vector<int>{20, 200, 380}));
  ASSERT_FALSE(Line(1).empty());
  ExpectBandShows(run, 24, Line(1));
  ExpectBandShows(run, 204, Line(1));
  ExpectBandShows(run, 384, Line(1));
}

// One light at a time, a step every 30 passes without a text change: passes 20-21 and 200-201
// do not count. A pass's step is lit in the frame before its own flip; the farewell's blink
// follows in the frame of the last flip.
TEST(FrameLoop, ChasesTheLightsEvery30PassesAndPausesDuringATextChange) {
  ShowRun run;
  RunUntilPass(run, 250);

  ASSERT_EQ(run.Run(), 0);

  const std::vector<uint64_t>& flips = run.Flips();
  auto frameOfPass = [&](int pass) { return pass == 1 ? run.SlideEnd() : flips[pass - 2]; };
  const std::map<int, uint8_t> steps = {
      {1, pc::NumLockLed},  {33, pc::CapsLockLed},  {63, pc::ScrollLockLed},
      {93, pc::CapsLockLed}, {123, pc::NumLockLed}, {153, pc::CapsLockLed},
      {183, pc::ScrollLockLed}, {215, pc::CapsLockLed}, {245, pc::NumLockLed},
  };
  std::map<uint64_t, uint8_t> expected;
  for (const auto& [pass, leds] : steps) expected[frameOfPass(pass)] = leds;
  std::map<uint64_t, uint8_t> shown;
  for (const auto& [frame, leds] : run.LedsByFrame())
    if (frame >= run.SlideEnd() && frame < flips.back()) shown[frame] = leds;
  EXPECT_EQ(shown, expected);
}

// Step 13 of the preparation drops one key; whatever else waits ends the show at the loop's
// first test. A key in a pass is seen at the next pass's test, after any band scroll.
struct KeyCase {
  const char* name;
  std::vector<pc::Key> typed_before;
  int press_in_pass;          // 0: none; the key goes in as pass `press_in_pass` flips...
  int frames_later;           // ...or this many frames after that flip
  pc::Key key;
  size_t passes;              // passes the show ran
  uint8_t pending;            // scan code still waiting after the run, 0 for none
};

TEST(FrameLoop, EndsAtTheFirstKeyTestThatFindsAKey) {
  const KeyCase cases[] = {
      {"two keys before the show", {SpaceKey, EscapeKey}, 0, 0, {}, 0, 0},
      {"an extended key before the show", {UpArrowKey}, 0, 0, {}, 0, 0},
      {"one key before the show, one in pass 30", {SpaceKey}, 30, 0, EscapeKey, 30, 0},
      {"an extended key in pass 30", {}, 30, 0, UpArrowKey, 30, UpArrowKey.scan_code},
      {"a key during pass 20's band scroll", {}, 19, 5, EscapeKey, 20, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRun run;
    for (const pc::Key& key : c.typed_before) run.machine().keyboard.Press(key);
    run.on_pass = [&run, &c](int pass) {
      if (pass != c.press_in_pass) return;
      if (c.frames_later == 0) run.machine().keyboard.Press(c.key);
      else run.machine().keyboard.PressAt(run.Flips().back() + c.frames_later, c.key);
    };

    ASSERT_EQ(run.Run(), 0);

    EXPECT_NE(run.SlideEnd(), 0u);
    EXPECT_EQ(run.Flips().size(), c.passes);
    EXPECT_EQ(run.ConsoleLines().back(), "Enjoy the following stuff, bye !");
    pc::ContractBinding binding(run.machine());
    EXPECT_EQ(platform::KeyAvailable(), c.pending != 0);
    if (c.pending != 0) {
      EXPECT_EQ(static_cast<uint8_t>(platform::ReadKey()), c.pending);
    }
  }
}

// After hundreds of passes the restores have left the picture whole under the bobs, the band
// holds the line of the last change on both pages, and every bob is inside its band. The two
// pages show one bouncing path at alternate passes, half a step apart, so each page's copy
// turns at its own edge contact and the two never drift apart by more than that half step.
TEST(FrameLoop, KeepsBothPagesWholeAndEachBobsTwoCopiesInStepOverALongRun) {
  ShowRun run(RunSetup().WithSeed(7));
  int16_t widest[6] = {};
  run.on_pass = [&widest](int pass) {   // from pass 3 on both pages have moved once
    for (int i = 0; i < 6; ++i)
      if (pass > 2) widest[i] = std::max<int16_t>(widest[i], static_cast<int16_t>(std::abs(Bobs[i]->y[0] - Bobs[i]->y[1])));
    if (pass == 450) throw pc::MachineStopped{99};
  };

  ASSERT_EQ(run.Run(), 99);

  for (int i = 0; i < 6; ++i) EXPECT_LE(widest[i], std::abs(Motions[i].dy[0]) / 2) << "bob " << i + 1;
  for (int page = 0; page < 2; ++page) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_GE(Bobs[i]->y[page], 30) << "bob " << i + 1 << " page " << page;
      EXPECT_LE(Bobs[i]->y[page], 161) << "bob " << i + 1 << " page " << page;
    }
    EXPECT_EQ(ReadPage(run.machine(), page), ExpectedShowPage(run.machine(), page, {Line(1), "", ""}))
        << "page " << page;
  }
}

void RunTheShowAlone() {
  FillTextLines();
  InitUnchained();
  RunShow();
}

TEST(FrameLoop, TurnsAll256ColourRegistersBlackWhenAKeyEndsIt) {
  ShowRun run;
  RunUntilPass(run, 5, {4});

  ASSERT_EQ(run.Run(RunTheShowAlone), 0);

  EXPECT_EQ(run.Flips().size(), 5u);
  for (const int n : {0, 250}) {
    const pc::DacColour& colour = run.Frames().at(run.Flips()[3]).palette[n];
    EXPECT_NE(colour.red + colour.green + colour.blue, 0) << "register " << n << " was lit until the key";
  }
  for (int n = 0; n < 256; ++n) {
    const pc::DacColour& colour = run.machine().vga.dac.colours[n];
    EXPECT_EQ(colour.red + colour.green + colour.blue, 0) << "register " << n;
  }
}

}  // namespace
}  // namespace kaax_test
