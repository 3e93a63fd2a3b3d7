// The built kaax program as a process: its help, a headless run of the intro it carries, and
// the exit code of a wrong command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/options.h"
#include "host_test_support.h"

extern char** environ;

namespace kaax_test {
namespace {

using ::testing::HasSubstr;

struct ProcessRun {
  int exit_code = -1;
  std::string out, err;
};

class KaaxBinary : public ScratchFolder {
 protected:
  // `out_file` empty: standard output into a file of the folder, read back as run.out.
  ProcessRun Run(const std::vector<std::string>& args, std::string out_file = {}) {
    const bool read_out = out_file.empty();
    if (read_out) out_file = PathOf("stdout");
    const std::string err_file = PathOf("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> command = {KAAX_BINARY};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);

    ProcessRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, KAAX_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << KAAX_BINARY;
      return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (read_out) run.out = Contents(out_file);
    run.err = Contents(err_file);
    return run;
  }

  static std::string Contents(const std::string& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  }
};

TEST_F(KaaxBinary, AnswersHelpAndRejectsAWrongCommandLine) {
  struct BinaryCase {
    std::vector<std::string> args;
    int exit_code;
    std::string out_part, err_part;
  };
  const BinaryCase cases[] = {
      {{"--help"}, 0, "--screenshot", ""},
      {{"--headless", "--frobnicate"}, 2, "", "kaax: "},
      {{},
       2,
       "",
       "--headless"},  // no display for the window: the one line that suggests --headless
  };
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(variable);
  for (const BinaryCase& binary : cases) {
    SCOPED_TRACE(::testing::PrintToString(binary.args));
    const ProcessRun run = Run(binary.args);
    EXPECT_EQ(run.exit_code, binary.exit_code) << run.err;
    EXPECT_THAT(run.out, HasSubstr(binary.out_part));
    EXPECT_THAT(run.err, HasSubstr(binary.err_part));
    if (binary.err_part.empty()) {
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST_F(KaaxBinary, RunsTheIntroHeadlessUntilItEndsOrTheLastFrame) {
  // The intro it carries either ends by itself before frame 5 (exit code 0) or is stopped there.
  const ProcessRun run = Run({"--headless", "--until", "5"});
  if (run.exit_code == host::ExitStoppedByUntil) {
    EXPECT_EQ(run.err, "kaax: stopped at frame 5 (--until)\n");
  } else {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(KaaxBinary, AStandardOutputThatCannotBeWrittenIsReportedWithExitCode1) {
  // /dev/full takes nothing: the console lines, the help and the version are lost, and kaax
  // says so once, with the reason, in the words kaaxtool uses too.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--until", "300"},
        std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const ProcessRun run = Run(args, "/dev/full");
    EXPECT_EQ(run.exit_code, host::ExitHostFailure);
    const std::string line = "kaax: cannot write standard output: No space left on device\n";
    EXPECT_THAT(run.err, HasSubstr(line));
    EXPECT_EQ(run.err.find(line), run.err.rfind(line)) << "said more than once";
  }
}

}  // namespace
}  // namespace kaax_test
