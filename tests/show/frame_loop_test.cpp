// The frame loop seen from outside: the page each pass puts on display, which passes change the
// text, the band's scroll around a change and what the band then shows, the light chase's steps
// and their frames, the keys that end the show, the pages after a long run and the colour
// registers when the show is over.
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
      ASSERT_EQ(frame.at(x, y), expected[y * PageColumns + x])
          << "pass " << pass << " \"" << line << "\" at (" << x << ", " << y << ")";
}

// Without a scroller file the table is the credit line, two empty lines and then the fallback
// line; the first change comes in pass 20 and then every 180 passes, each scrolling the band.
// The program says so in both passes of each change, for a timing check, and in no other.
TEST(FrameLoop, ChangesTheTextInPasses20And200And380AndOnThroughTheFallbackTable) {
  ShowRun run;
  RunUntilPass(run, 570, {24, 204, 384, 564});

  ASSERT_EQ(run.Run(), 0);

  EXPECT_EQ(run.Flips().size(), 570u);
  EXPECT_EQ(run.ChangePasses(), (std::vector<int>{20, 200, 380, 560}));
  EXPECT_EQ(run.SaidTextChangePasses(), (std::vector<int>{20, 21, 200, 201, 380, 381, 560, 561}));
  ExpectBandShows(run, 24, Line(1));
  ExpectBandShows(run, 204, "");
  ExpectBandShows(run, 384, "");
  ExpectBandShows(run, 564, kFallbackLine);  // 40 characters: the last two columns wrap
}

// Pass k draws on page `flag`, 1 in odd passes and 0 in even ones, and puts the other page on
// display: the flips latch 0, 4000h, 0, ... and each shows its page as the pass before left it.
// The pass after a flip draws on the page just shown, inside the retrace, so the frame of pass
// 20's flip already shows page 1 with the line that pass 21 draws there.
TEST(FrameLoop, EachPassPutsTheOtherPageOnDisplayAsThePassBeforeLeftIt) {
  ShowRun run;
  std::map<int, BobPlaces> places;
  run.on_pass = [&run, &places](int pass) {
    places[pass] = PlacesOn(pass % 2 == 1 ? 0 : 1);
    run.wanted_frames.insert(run.Flips().back());
    if (pass == 26) run.machine().keyboard.Press(EscapeKey);
  };

  ASSERT_EQ(run.Run(), 0);

  ASSERT_EQ(run.Flips().size(), 26u);
  for (int pass = 1; pass <= 26; ++pass) {
    SCOPED_TRACE(testing::Message() << "pass " << pass);
    const uint16_t start = pass % 2 == 1 ? 0 : Page1Start;
    const uint64_t flip = run.Flips()[pass - 1];
    EXPECT_EQ(run.LatchedStart(flip), start);
    const std::vector<std::string> lines =
        pass < 20 ? std::vector<std::string>{} : std::vector<std::string>{Line(1)};
    const Page page = ExpectedShowPage(run.machine(), lines, places[pass]);
    EXPECT_TRUE(ShowsView(run.Frames().at(flip), ViewAt(start, page, page)));
  }
}

// A change scrolls page 0, on display, 7 steps of two rows down, so that the band is out of
// sight, draws the new line there and scrolls 7 steps back: the change's flip comes 15 frames
// after the flip before. Each step's frame shows the view from its start over pages 0 and 1:
// page 0's band with the old line on the way down and with the new one on the way up, page 1's
// band already cleared below. The flip then shows page 1 with the new line, which the next pass
// draws there inside the retrace. Without a scroller file the lines are the credit line, two
// empty ones and the 40-character fallback line.
TEST(FrameLoop, ScrollsTheBandOutInSevenStepsAndTheNewLineInInSevenMore) {
  const std::vector<int> changes = {20, 200, 380, 560};
  ShowRun run;
  std::map<int, BobPlaces> places0, places1;
  run.on_pass = [&](int pass) {
    for (const int change : changes) {
      if (pass == change - 1)
        for (uint64_t k = 1; k <= 15; ++k) run.wanted_frames.insert(run.Flips().back() + k);
      if (pass == change) {
        places0[pass] = PlacesOn(0);
        places1[pass] = PlacesOn(1);
      }
    }
    if (pass == 561) throw pc::MachineStopped{99};
  };

  ASSERT_EQ(run.Run(), 99);

  const std::vector<std::string> shown = {Line(1), Line(2), Line(3), Line(4)};
  ASSERT_EQ(shown.back(), kFallbackLine);
  std::vector<std::string> before;
  for (size_t c = 0; c < changes.size(); ++c) {
    const int change = changes[c];
    SCOPED_TRACE(testing::Message() << "change in pass " << change);
    std::vector<std::string> after = before;
    after.push_back(shown[c]);
    std::vector<std::string> cleared = before;
    cleared.push_back("");
    const Page oldPage0 = ExpectedShowPage(run.machine(), before, places0[change]);
    const Page newPage0 = ExpectedShowPage(run.machine(), after, places0[change]);
    const Page clearedPage1 = ExpectedShowPage(run.machine(), cleared, places1[change]);
    const Page newPage1 = ExpectedShowPage(run.machine(), after, places1[change]);

    const uint64_t from = run.Flips()[change - 2];
    ASSERT_EQ(run.Flips()[change - 1], from + 15);
    for (uint64_t k = 1; k <= 14; ++k) {
      SCOPED_TRACE(testing::Message() << "step " << k);
      const uint16_t start = static_cast<uint16_t>(160 * (k <= 7 ? k : 14 - k));
      EXPECT_EQ(run.LatchedStart(from + k), start);
      EXPECT_TRUE(ShowsView(run.Frames().at(from + k),
                            ViewAt(start, k <= 7 ? oldPage0 : newPage0, clearedPage1)));
    }
    EXPECT_EQ(run.LatchedStart(from + 15), Page1Start);
    EXPECT_TRUE(ShowsView(run.Frames().at(from + 15), ViewAt(Page1Start, newPage1, newPage1)));
    before = after;
  }
}

// The credit line is ours and stands inside the frame: the band shows it whole at the first
// change, and nothing of it lands in column 0 or in the rows between the band and the frame, as
// the last columns of a 40-character line would.
TEST(FrameLoop, ShowsTheCreditLineWholeInsideTheFrame) {
  ShowRun run;
  RunUntilPass(run, 24, {24});

  ASSERT_EQ(run.Run(), 0);

  ExpectBandShows(run, 24, "KAAX intro by MARVOKS, rebuilt in C++20");
  const pc::Frame& frame = run.Frames().at(run.Flips()[23]);
  for (int y = 0; y <= 12; ++y) {
    for (int x = 0; x < PageColumns; ++x) {
      if (y == 0 || y > 8 || x == 0) {
        ASSERT_EQ(frame.at(x, y), 0) << "(" << x << ", " << y << ")";
      }
    }
  }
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
      {1, pc::NumLockLed},      {33, pc::CapsLockLed},  {63, pc::ScrollLockLed},
      {93, pc::CapsLockLed},    {123, pc::NumLockLed},  {153, pc::CapsLockLed},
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
  int press_in_pass;  // 0: none; the key goes in as pass `press_in_pass` flips...
  int frames_later;   // ...or this many frames after that flip
  pc::Key key;
  size_t passes;    // passes the show ran
  uint8_t pending;  // scan code still waiting after the run, 0 for none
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
      if (c.frames_later == 0)
        run.machine().keyboard.Press(c.key);
      else
        run.machine().keyboard.PressAt(run.Flips().back() + c.frames_later, c.key);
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
  run.on_pass = [&widest](int pass) {  // from pass 3 on both pages have moved once
    for (int i = 0; i < 6; ++i)
      if (pass > 2)
        widest[i] = std::max<int16_t>(
            widest[i], static_cast<int16_t>(std::abs(Bobs[i]->y[0] - Bobs[i]->y[1])));
    if (pass == 450) throw pc::MachineStopped{99};
  };

  ASSERT_EQ(run.Run(), 99);

  for (int i = 0; i < 6; ++i)
    EXPECT_LE(widest[i], std::abs(Motions[i].dy[0]) / 2) << "bob " << i + 1;
  for (int page = 0; page < 2; ++page) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_GE(Bobs[i]->y[page], 30) << "bob " << i + 1 << " page " << page;
      EXPECT_LE(Bobs[i]->y[page], 161) << "bob " << i + 1 << " page " << page;
    }
    EXPECT_EQ(ReadPage(run.machine(), page),
              ExpectedShowPage(run.machine(), page, {Line(1), "", ""}))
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
    EXPECT_NE(colour.red + colour.green + colour.blue, 0)
        << "register " << n << " was lit until the key";
  }
  for (int n = 0; n < 256; ++n) {
    const pc::DacColour& colour = run.machine().vga.dac.colours[n];
    EXPECT_EQ(colour.red + colour.green + colour.blue, 0) << "register " << n;
  }
}

}  // namespace
}  // namespace kaax_test
