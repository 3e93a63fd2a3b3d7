// The headless run on a terminal: the progress line with and without --until, blanked to its
// full length before the program's lines and at the end; the warning for a run that nothing
// ends, and the refusal of a recording that nothing ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>

#include "demo_programs.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/progress.h"
#include "host_test_support.h"

namespace kaax_test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Time = std::chrono::steady_clock::time_point;

// A clock the test moves: a second per look, so every look may update the line.
struct SteppedClock {
  Time now{};
  // The step is added before the time is returned, so the first look already reads one second and
  // no two looks read the same.
  Time operator()() { return now += std::chrono::seconds(1); }
};

TEST(ProgressLine, SaysHowFarTheRunHasComeWithAndWithoutALastFrame) {
  struct ProgressCase {
    std::optional<uint64_t> last_frame;
    std::string line;
  };
  // 128 of 1000 is 12.8 %, shown cut down to 12. The 64 frames between looks last about 0.91 s at
  // 70 Hz while the clock moves one second, which is shown as 1 times real time.
  const ProgressCase cases[] = {
      {1000, "\rkaax: frame 128 of 1000 (12 %), 1 times real time"},
      {std::nullopt, "\rkaax: frame 128, 1 times real time (Ctrl+C ends the run)"},
  };
  for (const ProgressCase& c : cases) {
    std::ostringstream err;
    // Declared before the progress line, which reaches it through std::ref, so that it outlives
    // its user.
    SteppedClock clock;
    host::ProgressLine progress(c.last_frame, err, std::ref(clock));
    for (uint64_t frame = 1; frame < 64; ++frame) progress.OnRetraceStart(frame);
    EXPECT_EQ(err.str(), "") << "the wall clock is looked at every 64th frame only";
    progress.OnRetraceStart(64);
    for (uint64_t frame = 65; frame < 128; ++frame) progress.OnRetraceStart(frame);
    const std::string first = err.str();
    EXPECT_THAT(first, StartsWith("\rkaax: frame 64"));
    progress.OnRetraceStart(128);
    // The stream keeps everything written so far; cutting off the length noted after frame 127
    // leaves just what frame 128 added.
    EXPECT_EQ(err.str().substr(first.size()), c.line);
  }
}

TEST(ProgressLine, IsBlankedToItsFullLengthHoweverLongItsNumbersMadeIt) {
  std::ostringstream err;
  SteppedClock clock;
  host::ProgressLine progress(uint64_t{99'999'999'999'999}, err, std::ref(clock));
  // The frame must be a multiple of 64, or nothing would be shown. With 14 digits in each number
  // the line passes 60 characters, while the ordinary one for frame 128 of 1000 has 49, so
  // blanking a fixed usual width would leave a tail on the screen.
  progress.OnRetraceStart(64 * 1'000'000'000'000);
  const std::string shown = err.str().substr(1);
  ASSERT_GT(shown.size(), 60u);
  err.str("");
  progress.Clear();
  // The first return goes to the start of the line, the spaces cover the text, and the second
  // return leaves the cursor where the next text begins.
  EXPECT_EQ(err.str(), "\r" + std::string(shown.size(), ' ') + "\r");
  err.str("");
  progress.Clear();
  EXPECT_EQ(err.str(), "") << "nothing to blank twice";
}

TEST(ProgressLine, EachLineOfTheProgramOnTheSameTerminalFirstBlanksIt) {
  // Standard output and error on one terminal: one stream here.
  std::ostringstream terminal;
  SteppedClock clock;
  host::ProgressLine progress(uint64_t{1000}, terminal, std::ref(clock));
  host::LineStartHook hook(terminal, [&progress] { progress.Clear(); });
  std::ostream echo(&hook);
  progress.OnRetraceStart(64);
  // Less one for the leading carriage return, which takes no column.
  const size_t progress_length = terminal.str().size() - 1;
  // The second line is sent in two pieces: no blanking may fall between them, and with the
  // progress line already gone none appears before the second line either.
  echo << "first line\nsecond";
  echo << " line\n" << std::flush;
  EXPECT_EQ(terminal.str().substr(progress_length + 1),
            "\r" + std::string(progress_length, ' ') + "\rfirst line\nsecond line\n");
}

struct HeadlessRun {
  int exit_code;
  std::string out, err;
};

HeadlessRun Headless(const std::vector<std::string>& args, host::ErrorOutput error_output,
                     void (*program)()) {
  std::ostringstream parse_out, parse_err;
  // The views point into the strings of args, so args must live until the command line has been
  // read.
  const std::vector<std::string_view> views(args.begin(), args.end());
  const host::CommandLine command_line = host::ReadCommandLine(views, parse_out, parse_err);
  // The run below takes the options for granted, so only arguments the parser accepts belong here.
  // Its messages go to streams of their own, which keeps err for what the run itself says.
  EXPECT_TRUE(command_line.options) << parse_err.str();
  std::ostringstream out, err;
  const int exit_code = host::RunHeadless(*command_line.options, program, out, err, error_output);
  return HeadlessRun{exit_code, out.str(), err.str()};
}

TEST(HeadlessRun, WarnsOnATerminalWhenNothingButTheProgramEndsTheRun) {
  // A global that the demo program reads; it holds for each of the runs below. Three frames also
  // stay short of the 64th, where the progress line would first appear, so standard error can be
  // expected to be empty.
  demo::frames_to_run = 3;
  const HeadlessRun endless =
      Headless({"--headless"}, host::ErrorOutput::Terminal, demo::ReturnAfterFrames);
  EXPECT_EQ(endless.exit_code, 0);
  EXPECT_THAT(endless.err,
              StartsWith("kaax: warning: nothing ends this headless run but the program itself"));
  EXPECT_THAT(endless.err, HasSubstr("--until FRAME or --key FRAME:KEY"));

  // The program returns long before frame 50, so neither limit is reached: having asked for one is
  // enough to silence the warning.
  for (const std::vector<std::string>& ended :
       {std::vector<std::string>{"--headless", "--until", "50"},
        std::vector<std::string>{"--headless", "--key", "50:space"}}) {
    EXPECT_EQ(Headless(ended, host::ErrorOutput::Terminal, demo::ReturnAfterFrames).err, "");
  }
  EXPECT_EQ(Headless({"--headless"}, host::ErrorOutput::Log, demo::ReturnAfterFrames).err, "")
      << "a log or a test's stream is told nothing";
}

class HeadlessRecording : public ScratchFolder {};

TEST_F(HeadlessRecording, ThatNothingEndsIsRefusedBeforeTheProgramRuns) {
  for (const host::ErrorOutput output : {host::ErrorOutput::Terminal, host::ErrorOutput::Log}) {
    // The flag is shared by the whole test program, so it is cleared before each run; a value left
    // from an earlier one would spoil the check.
    demo::ran = false;
    const HeadlessRun run =
        Headless({"--headless", "--record", PathOf("run.gif")}, output, demo::ReturnAtOnce);
    EXPECT_EQ(run.exit_code, host::ExitUsage);
    EXPECT_THAT(run.err,
                HasSubstr("kaax: a headless --record needs --until FRAME or --key FRAME:KEY"));
    EXPECT_FALSE(demo::ran);
    // The refusal must come before the recording is opened: not even an empty GIF may remain.
    EXPECT_TRUE(FilesInFolder().empty());
  }
}

}  // namespace
}  // namespace kaax_test
