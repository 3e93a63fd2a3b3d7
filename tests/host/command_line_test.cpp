// kaax's command line: help and version, usage errors with exit code 2 before anything runs,
// and the window that needs a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo_programs.h"
#include "host/options.h"
#include "host_test_support.h"

namespace kaax_test {
namespace {

using ::testing::HasSubstr;

// Hands argument lists to kaax together with a small demo program, then checks the exit code, the
// text on both output streams and whether the program began. The runs share one flag, demo::ran: a
// test clears it first and the program sets it, so finding it still false proves that kaax stopped
// before the program. Parsed options are checked separately through host::ReadCommandLine, which
// needs no run. The last two tests change display variables of the whole process, so those
// settings reach kaax through the environment and not through its arguments.
TEST(KaaxCommandLine, HelpNamesEveryOptionAndVersionNamesKaax) {
  demo::ran = false;
  const KaaxRun help = RunKaaxWith({"--help"}, demo::ReturnAtOnce);
  EXPECT_EQ(help.exit_code, 0);
  for (const std::string& option : host::DeclaredOptionNames()) {
    EXPECT_THAT(help.out, HasSubstr(option));
  }
  EXPECT_THAT(help.out, HasSubstr("FRAME:FILE.png"));
  EXPECT_THAT(help.out, ::testing::Not(HasSubstr("{false}")))
      << "CLI11's default syntax is no help text";
  EXPECT_EQ(help.err, "");

  const KaaxRun version = RunKaaxWith({"--version"}, demo::ReturnAtOnce);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_THAT(version.out, ::testing::MatchesRegex("kaax [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_FALSE(demo::ran);
}

struct UsageCase {
  std::vector<std::string> args;
  std::string message;  // part of the one-line complaint
};

class KaaxUsageErrors : public ScratchFolder {};

TEST_F(KaaxUsageErrors, EndWithExitCode2AndSayWhatIsWrongBeforeTheProgramRuns) {
  // This names a file whose parent folder is missing. The complaint quotes the whole value but
  // then blames the parent, no-such-folder.
  const std::string missing_folder = PathOf("no-such-folder/shot.png");
  // A path through a link that points at itself cannot be looked at; a file is no folder.
  std::filesystem::create_symlink("loop", folder / "loop");
  // Resolving loop leads back to loop until the system gives up, an error different from not
  // found. That is why these rows expect "cannot be reached" and not "does not exist".
  const std::string looped = PathOf("loop/loopa/sub");
  std::ofstream(folder / "plain") << "x";
  const std::string under_a_file = PathOf("plain/d.bin");
  // The two long numbers sit just past an integer limit: 18446744073709551616 is 2^64 and
  // 4294967296 is 2^32, so a parser that wrapped in 64 or 32 bits would read 0 instead of refusing
  // them. In the row with two screenshots, a.png and ./a.png differ as text but mean one file, so
  // comparing the strings as typed would miss the clash. The last row leaves out --headless
  // because a headless run refuses --frame-log for another reason.
  const UsageCase cases[] = {
      {{"--headless", "--bogus"}, "--bogus"},
      {{"--headless", "stray"}, "stray"},
      {{"--headless", "--until"}, "--until"},
      {{"--headless", "--until", "0"}, "--until \"0\": FRAME is a whole number from 1"},
      {{"--headless", "--until=-5"}, "--until \"-5\": FRAME is a whole number from 1"},
      {{"--headless", "--until", "ten"}, "--until \"ten\": FRAME is a whole number from 1"},
      {{"--headless", "--until", "18446744073709551616"}, "--until \"18446744073709551616\""},
      {{"--headless", "--screenshot", "5"}, "--screenshot \"5\": expected FRAME:FILE.png"},
      {{"--headless", "--screenshot", "5:"}, "--screenshot \"5:\": expected FRAME:FILE.png"},
      {{"--headless", "--screenshot", "0:a.png"},
       "--screenshot \"0:a.png\": expected FRAME:FILE.png, FRAME a whole number from 1"},
      {{"--headless", "--screenshot=-1:a.png"},
       "--screenshot \"-1:a.png\": expected FRAME:FILE.png"},
      {{"--headless", "--screenshot", "x:a.png"},
       "--screenshot \"x:a.png\": expected FRAME:FILE.png"},
      {{"--headless", "--screenshot", "5:a.bmp"},
       "--screenshot \"5:a.bmp\": screenshots are PNG files: FILE must end in .png"},
      {{"--headless", "--screenshot", "5:" + missing_folder},
       "--screenshot \"5:" + missing_folder + "\": folder " + PathOf("no-such-folder") +
           " does not exist"},
      {{"--headless", "--dir", ""}, "--dir \"\": an empty name is no folder"},
      {{"--headless", "--dir", PathOf("no-such-folder")},
       "--dir \"" + PathOf("no-such-folder") + "\": folder " + PathOf("no-such-folder") +
           " does not exist"},
      {{"--headless", "--machine", "cga"}, "--machine \"cga\": choose ega or vga"},
      {{"--headless", "--until", "5", "--dump", "5:" + looped + "/d.bin"},
       "--dump \"5:" + looped + "/d.bin\": folder " + looped + " cannot be reached"},
      {{"--headless", "--screenshot", "5:" + looped + "/a.png"},
       "folder " + looped + " cannot be reached"},
      {{"--headless", "--record", looped + "/a.gif"}, "folder " + looped + " cannot be reached"},
      {{"--headless", "--dump", "5:" + under_a_file},
       "--dump \"5:" + under_a_file + "\": " + PathOf("plain") + " is not a folder"},
      {{"--headless", "--dump", "5"}, "--dump \"5\": expected PASSES:FILE"},
      {{"--headless", "--dump", "-1:d.bin"}, "--dump \"-1:d.bin\": PASSES is a whole number"},
      {{"--headless", "--dump", "4294967296:d.bin"}, "PASSES is a whole number"},
      {{"--headless", "--screenshot", "50:.png"},
       "--screenshot \"50:.png\": FILE needs a name before .png"},
      {{"--headless", "--screenshot", "50:" + PathOf(".PNG")}, "FILE needs a name before .png"},
      {{"--headless", "--screenshot", "3:" + PathOf("a.png"), "--screenshot",
        "5:" + folder.string() + "/./a.png"},
       "--screenshot: frames 3 and 5 both name"},
      {{"--headless", "--frame-log", PathOf("frames.txt")},
       "--frame-log: a headless run has no window"},
      {{"--frame-log", missing_folder}, "--frame-log \"" + missing_folder + "\": folder"},
  };
  // The table is copied into a vector because the rows added below depend on the user running the
  // tests.
  std::vector<UsageCase> all(std::begin(cases), std::end(cases));
  // A folder kaax may not write in; root may write anywhere, so only others see this one.
  if (::geteuid() != 0) {
    std::filesystem::create_directories(folder / "locked");
    // Read and search permission stay, so the folder can be found and looked into; only creating a
    // file in it fails. Without the search bit the failure could be one of reaching the folder
    // instead.
    std::filesystem::permissions(
        folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    all.push_back({{"--headless", "--screenshot", "5:" + PathOf("locked/a.png")},
                   "folder " + PathOf("locked") + " is not writable"});
    all.push_back(
        {{"--headless", "--record", PathOf("locked/a.gif"), "--until", "5"}, "is not writable"});
    all.push_back({{"--headless", "--dump", "5:" + PathOf("locked/d.bin")}, "is not writable"});
  }
  for (const UsageCase& usage : all) {
    SCOPED_TRACE(::testing::PrintToString(usage.args));
    // Cleared per row, since a program wrongly started by one row would otherwise make the
    // following rows fail too.
    demo::ran = false;
    const KaaxRun run = RunKaaxWith(usage.args, demo::ReturnAtOnce);
    EXPECT_EQ(run.exit_code, host::ExitUsage);
    EXPECT_THAT(run.err, ::testing::StartsWith("kaax: "));
    EXPECT_THAT(run.err, HasSubstr(usage.message));
    EXPECT_THAT(run.err, HasSubstr("--help"));
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(demo::ran);
  }
}

// Calls the parser directly, because a run would show only an exit code and text, not the options
// that were read.
TEST(KaaxCommandLine, AcceptsEachMachineAndRepeatedScreenshotsWhateverTheCase) {
  std::ostringstream out, err;
  // EGA and .PNG are in capitals, and the frames come as 3 then 1: the checks below expect that
  // order and the spelling a.PNG to be kept.
  const std::vector<std::string_view> args = {"--headless",   "--machine", "EGA",
                                              "--screenshot", "3:a.PNG",   "--screenshot",
                                              "1:b.png",      "--until",   "7"};
  const host::CommandLine command_line = host::ReadCommandLine(args, out, err);
  ASSERT_TRUE(command_line.options) << err.str();
  EXPECT_EQ(command_line.options->machine.card, pc::CardKind::Ega);
  EXPECT_EQ(command_line.options->until_frame, 7u);
  ASSERT_EQ(command_line.options->screenshots.size(), 2u);
  EXPECT_EQ(command_line.options->screenshots[0].frame, 3u);
  EXPECT_EQ(command_line.options->screenshots[0].file, "a.PNG");
  EXPECT_EQ(command_line.options->screenshots[1].frame, 1u);

  const std::vector<std::string_view> defaults = {"--headless"};
  const host::CommandLine plain = host::ReadCommandLine(defaults, out, err);
  ASSERT_TRUE(plain.options);
  EXPECT_EQ(plain.options->machine.card, pc::CardKind::Vga);
  // No limit is an empty optional and not 0, a value that --until refuses.
  EXPECT_FALSE(plain.options->until_frame);
  EXPECT_TRUE(plain.options->screenshots.empty());
}

TEST(KaaxCommandLine, WithoutHeadlessAndWithoutADisplaySaysSoInOneLineAndSuggestsHeadless) {
  // SDL_VIDEODRIVER goes too, since it can select an SDL driver that needs no display, and the
  // window might then open.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(variable);
  demo::ran = false;
  const KaaxRun run = RunKaaxWith({"--until", "5"}, demo::ReturnAtOnce);
  EXPECT_EQ(run.exit_code, host::ExitUsage);
  EXPECT_EQ(run.err,
            "kaax: found no display for the window (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "run with "
            "--headless to run without one\n");
  EXPECT_FALSE(demo::ran);
}

TEST(KaaxCommandLine, WithADisplayThatDoesNotAnswerNamesThatDisplay) {
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  const char* saved = std::getenv("DISPLAY");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string restore = saved ? saved : "";
  setenv("DISPLAY", ":4711", 1);  // no X server listens there
  demo::ran = false;
  const KaaxRun run = RunKaaxWith({"--until", "5"}, demo::ReturnAtOnce);
  // Restored before the checks. An unset DISPLAY and an empty one both end up unset, because
  // restore is empty in either case.
  if (restore.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", restore.c_str(), 1);
  EXPECT_EQ(run.exit_code, host::ExitUsage);
  EXPECT_THAT(run.err,
              ::testing::StartsWith(
                  "kaax: cannot open a window on DISPLAY :4711: no display answers there"));
  EXPECT_THAT(run.err, HasSubstr("run with --headless"));
  EXPECT_FALSE(demo::ran);
}

}  // namespace
}  // namespace kaax_test
