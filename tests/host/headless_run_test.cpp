// How a headless run ends: --until stops a program still running after exactly that frame, with
// exit code 124 and one line on standard error; otherwise the exit code is the program's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_programs.h"
#include "host/options.h"
#include "host_test_support.h"

namespace kaax_test {
namespace {

TEST(KaaxUntil, StopsAProgramStillRunningOnceTheFrameIsComposed) {
  for (const uint64_t until : {uint64_t{1}, uint64_t{5}, uint64_t{70}}) {
    SCOPED_TRACE(until);
    const KaaxRun run =
        RunKaaxWith({"--headless", "--until", std::to_string(until)}, demo::CountRetracesForever);
    EXPECT_EQ(run.exit_code, host::ExitStoppedByUntil);
    EXPECT_EQ(run.err, "kaax: stopped at frame " + std::to_string(until) + " (--until)\n");
    // The program was inside its wait for retrace `until` + 1 when the machine stopped.
    EXPECT_EQ(demo::retraces_seen, until);
  }
}

struct EndingCase {
  const char* name;
  void (*program)();
  uint64_t frames_to_run;
  uint8_t exit_code;
  std::vector<std::string> args;
  int expected_exit_code;
};

TEST(KaaxUntil, LeavesTheExitCodeToAProgramThatEndsFirst) {
  const EndingCase cases[] = {
      {"returns at once", demo::ReturnAtOnce, 0, 0, {"--headless"}, 0},
      {"returns at once, --until ahead",
       demo::ReturnAtOnce,
       0,
       0,
       {"--headless", "--until", "5"},
       0},
      {"returns after frame 4", demo::ReturnAfterFrames, 4, 0, {"--headless", "--until", "5"}, 0},
      {"exits with 3", demo::ExitAfterFrames, 2, 3, {"--headless", "--until", "10"}, 3},
      {"exits with 124 itself",
       demo::ExitAfterFrames,
       1,
       124,
       {"--headless", "--until", "10"},
       124},
      {"exits with 3 on the ega",
       demo::ExitAfterFrames,
       0,
       3,
       {"--headless", "--machine", "ega"},
       3},
  };
  for (const EndingCase& ending : cases) {
    SCOPED_TRACE(ending.name);
    demo::frames_to_run = ending.frames_to_run;
    demo::exit_code = ending.exit_code;
    const KaaxRun run = RunKaaxWith(ending.args, ending.program);
    EXPECT_TRUE(demo::ran);
    EXPECT_EQ(run.exit_code, ending.expected_exit_code);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(demo::retraces_seen, ending.frames_to_run);
  }
}

TEST(KaaxUntil, ProgramReturningInTheLastFrameIsNotStopped) {
  // The program's wait ends with frame 5's composition, the very moment --until 5 is due; the
  // stop comes first, as the frame is delivered, so the program never sees its wait end.
  demo::frames_to_run = 5;
  const KaaxRun run = RunKaaxWith({"--headless", "--until", "5"}, demo::ReturnAfterFrames);
  EXPECT_EQ(run.exit_code, host::ExitStoppedByUntil);
  EXPECT_EQ(run.err, "kaax: stopped at frame 5 (--until)\n");
}

TEST(KaaxHeadless, EchoesEachConsoleLineToStandardOutput) {
  const KaaxRun run = RunKaaxWith({"--headless"}, demo::WriteConsoleLines);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "first line\nsecond line, one frame later\n");
  EXPECT_EQ(run.err, "");
}

TEST(KaaxHeadless, RunsOnTheCardThatMachineNames) {
  const std::pair<std::vector<std::string>, uint8_t> cards[] = {
      {{"--headless"}, 0x1A},  // a VGA answers the display-combination call
      {{"--headless", "--machine", "vga"}, 0x1A},
      {{"--headless", "--machine", "ega"}, 0x00},  // an EGA has no such call: AL as it went in
  };
  for (const auto& [args, al] : cards) {
    SCOPED_TRACE(::testing::PrintToString(args));
    demo::display_combination_al = 0xEE;
    const KaaxRun run = RunKaaxWith(args, demo::AskDisplayCombination);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(demo::display_combination_al, al);
  }
}

}  // namespace
}  // namespace kaax_test
