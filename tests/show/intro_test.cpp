// The program from the DOS prompt to its exit: the console around the show, the machine
// without a VGA, a missing picture, and the lock states a run leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/keyboard.h"
#include "show_fixture.h"

namespace kaax_test {
namespace {

const std::string kPrompt = "C:\\KAAX>kaax";
const std::string kWaitingLine = "Wait a moment for KAAX stuff !!!";
const std::string kFarewellLine = "Enjoy the following stuff, bye !";
const std::string kNoVgaLine = "No, chance pal !!! This demo needs a VGA Card !!!,   MARVOKS";

// What DOS leaves on screen when the program starts: the prompt and the command, cursor below.
void TypeAtPrompt(ShowRun& run) {
  for (size_t k = 0; k < kPrompt.size(); ++k) {
    run.machine().WriteByte(pc::TextBufferSegment, static_cast<uint16_t>(2 * k),
                            static_cast<uint8_t>(kPrompt[k]));
  }
  run.machine().video_bios.SetCursor(1, 0);
}

void EndShowAtPass(ShowRun& run, int last) {
  run.on_pass = [&run, last](int pass) {
    if (pass == last) run.machine().keyboard.Press(EscapeKey);
  };
}

std::vector<std::string> Screen(std::vector<std::string> top) {
  top.resize(25);
  return top;
}

TEST(ProgramEntry, ShowsOnlyTheWaitingLineBeforeTheShowAndOnlyTheFarewellAfter) {
  ShowRun run;
  TypeAtPrompt(run);
  EndShowAtPass(run, 3);

  EXPECT_EQ(run.Run(), 0);

  EXPECT_EQ(run.ConsoleLines(), (std::vector<std::string>{kWaitingLine, kFarewellLine}));
  EXPECT_EQ(run.ScreenBeforeGraphics(), Screen({kWaitingLine}));
  EXPECT_EQ(run.TextScreen(), Screen({kFarewellLine}));
  EXPECT_EQ(run.machine().video_bios.mode(), 0x03);
  EXPECT_EQ(run.Flips().size(), 3u);
}

TEST(ProgramEntry, WithoutAVgaPrintsOnlyItsLineAndLeavesTheScreenAndTheLightsAlone) {
  ShowRun run(RunSetup().WithCard(pc::CardKind::Ega));
  TypeAtPrompt(run);
  const uint8_t flags = run.KeyboardFlags();
  const uint8_t leds = run.machine().keyboard.leds();

  EXPECT_EQ(run.Run(), 0);

  EXPECT_EQ(run.ConsoleLines(), std::vector<std::string>{kNoVgaLine});
  EXPECT_EQ(run.TextScreen(), Screen({kPrompt, kNoVgaLine}));
  EXPECT_EQ(run.KeyboardFlags(), flags);
  EXPECT_EQ(run.machine().keyboard.leds(), leds);
  EXPECT_TRUE(run.LedChanges().empty());
  EXPECT_EQ(run.machine().frame_count(), 0u) << "nothing waited: no blink, no show";
}

TEST(ProgramEntry, MissingPictureEndsWithItsTwoLinesAndAllLocksOff) {
  ShowRun run(RunSetup().WithoutPicture());
  TypeAtPrompt(run);

  EXPECT_EQ(run.Run(), 0);

  const std::vector<std::string> lines = {"Fuck you, sucker !!!", "Don`t try to hack this intro !"};
  std::vector<std::string> console = {kWaitingLine};
  console.insert(console.end(), lines.begin(), lines.end());
  EXPECT_EQ(run.ConsoleLines(), console);
  EXPECT_EQ(run.TextScreen(), Screen(lines));
  EXPECT_EQ(run.KeyboardFlags() & pc::LockFlags, 0);
  EXPECT_EQ(run.SlideEnd(), 0u) << "the show ended before its slide-in";
}

TEST(ProgramEntry, LeavesNumLockOnAndCapsAndScrollLockOffWhateverTheyWere) {
  for (const uint8_t before : {uint8_t{0x00}, pc::LockFlags,
                               uint8_t{pc::CapsLockFlag | pc::ScrollLockFlag}, pc::NumLockFlag}) {
    SCOPED_TRACE(testing::Message() << "locks before: " << std::hex << int(before));
    ShowRun run;
    run.machine().WriteByte(pc::BiosDataSegment, 0x17, before);
    EndShowAtPass(run, 40);

    EXPECT_EQ(run.Run(), 0);

    EXPECT_EQ(run.KeyboardFlags() & pc::LockFlags, pc::NumLockFlag);
    EXPECT_EQ(run.machine().keyboard.leds(), pc::NumLockLed);
  }
}

// The intro asks the firmware and the run-time only for what they serve: a whole run, with
// and without a VGA or its picture, notes no BIOS function and no DOS device.
TEST(ProgramEntry, AWholeRunAsksTheFirmwareAndTheRunTimeForNothingTheyDoNotServe) {
  for (const RunSetup& setup :
       {RunSetup().WithScroller("K\r\nKAAX\r\n"), RunSetup().WithCard(pc::CardKind::Ega),
        RunSetup().WithoutPicture()}) {
    ShowRun run(setup);
    TypeAtPrompt(run);
    EndShowAtPass(run, 300);

    EXPECT_EQ(run.Run(), 0);

    for (const std::string& line : run.UnmodelledNotices()) {
      for (const char* firmware : {"INT 10h ", "INT 16h ", "DOS device "}) {
        EXPECT_NE(line.rfind(NoticeLine(firmware), 0), 0u) << line;
      }
    }
  }
}

}  // namespace
}  // namespace kaax_test
