// Ctrl+C and SIGTERM end kaax cleanly: exit code 130 or 143 and a line saying so, a recording
// finished and whole, the signal handlers gone afterwards; in-process for each signal, and
// once from outside against the kaax process itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bad_files.h"
#include "host/kaax.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

constexpr uint16_t InputStatus = 0x3DA;
constexpr uint8_t GifTrailer = 0x3B;  // the last byte of a finished GIF

int signal_to_raise = SIGINT;

// A program that would run for ever: the signal comes while it polls the retrace.
void PollAfterASignal() {
  for (int i = 0; i < 1000; ++i) platform::InPort(InputStatus);
  std::raise(signal_to_raise);
  for (;;) platform::InPort(InputStatus);
}

struct SignalCase {
  int signal;
  int exit_code;
  const char* line;
};
const SignalCase kSignals[] = {
    {SIGINT, 130, "kaax: stopped by SIGINT"},
    {SIGTERM, 143, "kaax: stopped by SIGTERM"},
};

class SignalTest : public ScratchFolder {};

TEST_F(SignalTest, EndsTheRunWithItsExitCodeAndALineSayingSo) {
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.line);
    signal_to_raise = c.signal;
    const std::vector<std::string_view> args = {"--headless"};
    std::ostringstream out, err;
    EXPECT_EQ(host::RunKaax(args, PollAfterASignal, out, err), c.exit_code);
    EXPECT_THAT(err.str(), ::testing::HasSubstr(c.line));
  }
  // The handlers are gone with the run: the signal's own action is back.
  struct sigaction now {};
  sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(SignalTest, FinishesTheRecordingOfTheRunItEnds) {
  signal_to_raise = SIGINT;
  const std::string gif = (folder / "run.gif").string();
  const std::vector<std::string_view> args = {"--headless", "--record", gif, "--until",
                                              "100000000"};
  std::ostringstream out, err;
  ASSERT_EQ(host::RunKaax(args, PollAfterASignal, out, err), 130) << err.str();

  std::ifstream in(gif, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), GifTrailer) << "the recording was not finished";
}

// The kaax program started in `folder` with `args`, in a process group of its own as a shell
// gives a job, its standard output read line by line.
class KaaxProcess {
 public:
  KaaxProcess(const std::filesystem::path& folder, std::vector<std::string> args) {
    int out_pipe[2];
    if (pipe(out_pipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(out_pipe[1], STDOUT_FILENO);
      close(out_pipe[0]);
      if (chdir(folder.c_str()) != 0) _exit(127);
      args.insert(args.begin(), KAAX_BINARY);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(KAAX_BINARY, argv.data());
      _exit(127);
    }
    setpgid(pid_, pid_);
    close(out_pipe[1]);
    out_ = fdopen(out_pipe[0], "r");
  }
  ~KaaxProcess() {
    if (out_ != nullptr) std::fclose(out_);
  }

  bool started() const { return pid_ > 0 && out_ != nullptr; }
  std::string NextLine() {
    char line[256] = {};
    return std::fgets(line, sizeof line, out_) != nullptr ? line : "";
  }
  // To kaax alone, or to its whole group, as a terminal's Ctrl+C goes.
  void Signal(int signal_number, bool whole_group) {
    kill(whole_group ? -pid_ : pid_, signal_number);
  }
  // The exit code, or -1 when a signal ended the process.
  int Wait() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

TEST_F(SignalTest, SigtermFromOutsideEndsTheKaaxProcessWith143) {
  Write("kaax.dat", SmallPicture());
  KaaxProcess kaax(folder, {"--headless", "--until", "100000000"});
  ASSERT_TRUE(kaax.started());
  // The waiting line shows the intro is running; then the show goes on until the signal.
  EXPECT_EQ(kaax.NextLine(), "Wait a moment for KAAX stuff !!!\n");
  kaax.Signal(SIGTERM, false);
  EXPECT_EQ(kaax.Wait(), 143);
}

TEST_F(SignalTest, CtrlCInATerminalFinishesAVideoRecordingAndEndsWith130) {
  if (std::system("command -v ffmpeg > /dev/null && command -v ffprobe > /dev/null") != 0) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  Write("kaax.dat", SmallPicture());
  KaaxProcess kaax(folder, {"--headless", "--until", "100000000", "--record", "run.mp4"});
  ASSERT_TRUE(kaax.started());
  EXPECT_EQ(kaax.NextLine(), "Wait a moment for KAAX stuff !!!\n");
  usleep(300'000);  // frames on their way to ffmpeg
  kaax.Signal(SIGINT, true);
  EXPECT_EQ(kaax.Wait(), 130);
  const std::string probe =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames -of csv=p=0 '" +
      (folder / "run.mp4").string() + "'";
  FILE* frames_pipe = popen(probe.c_str(), "r");
  ASSERT_NE(frames_pipe, nullptr);
  int frames = 0;
  EXPECT_EQ(std::fscanf(frames_pipe, "%d", &frames), 1) << "no readable video was left";
  pclose(frames_pipe);
  EXPECT_GT(frames, 0);
}

}  // namespace
}  // namespace kaax_test
