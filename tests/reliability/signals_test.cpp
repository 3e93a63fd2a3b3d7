// Ctrl+C, SIGTERM and SIGHUP end kaax cleanly: exit code 130, 143 or 129 and a line saying so,
// a recording finished and whole, the signal handlers gone afterwards; in-process for each
// signal, and from outside against the kaax process itself. A second signal, and a file past
// the size limit, leave no temporary file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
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
#include "host/exit_codes.h"
#include "host/kaax.h"
#include "platform/pc/vga/ports.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;

constexpr uint8_t GifTrailer = 0x3B;  // the last byte of a finished GIF

int signal_to_raise = SIGINT;

// A program that would run for ever: the signal comes while it polls the retrace.
void PollAfterASignal() {
  for (int i = 0; i < 1000; ++i) platform::InPort(InputStatus1ColourPort);
  std::raise(signal_to_raise);
  for (;;) platform::InPort(InputStatus1ColourPort);
}

struct SignalCase {
  int signal;
  int exit_code;
  const char* line;
};
const SignalCase kSignals[] = {
    {SIGINT, 130, "kaax: stopped by SIGINT"},
    {SIGTERM, 143, "kaax: stopped by SIGTERM"},
    {SIGHUP, 129, "kaax: stopped by SIGHUP"},
};

// The finished GIF's trailer, or what is wrong with the file.
std::string GifEnd(const std::filesystem::path& gif) {
  std::ifstream in(gif, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() <= 6) return "no GIF";
  if (std::string(bytes.begin(), bytes.begin() + 6) != "GIF89a") return "no GIF89a";
  return bytes.back() == GifTrailer ? "finished" : "not finished";
}

// The hidden names in `folder`: a temporary file left behind would be among them.
std::vector<std::string> HiddenNames(const std::filesystem::path& folder) {
  std::vector<std::string> hidden;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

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
  // The handlers are gone with the run: each signal's own action is back.
  for (const SignalCase& c : kSignals) {
    struct sigaction now {};
    sigaction(c.signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << c.line;
  }
}

TEST_F(SignalTest, FinishesTheRecordingOfTheRunItEnds) {
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.line);
    signal_to_raise = c.signal;
    const std::string gif = (folder / "run.gif").string();
    const std::vector<std::string_view> args = {"--headless", "--record", gif, "--until",
                                                "100000000"};
    std::ostringstream out, err;
    ASSERT_EQ(host::RunKaax(args, PollAfterASignal, out, err), c.exit_code) << err.str();
    EXPECT_EQ(GifEnd(gif), "finished");
    EXPECT_THAT(HiddenNames(folder), ::testing::IsEmpty());
  }
}

// Under nohup, or as a background job of a script, the signal was ignored before kaax came:
// it stays ignored, and the run goes on to its end.
TEST_F(SignalTest, ASignalIgnoredWhenTheRunBeganStaysIgnored) {
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.line);
    signal_to_raise = c.signal;
    std::signal(c.signal, SIG_IGN);
    const std::vector<std::string_view> args = {"--headless", "--until", "2000"};  // past the raise
    std::ostringstream out, err;
    EXPECT_EQ(host::RunKaax(args, PollAfterASignal, out, err), host::ExitStoppedByUntil);
    EXPECT_THAT(err.str(), ::testing::Not(::testing::HasSubstr("stopped by")));
    struct sigaction now {};
    sigaction(c.signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    std::signal(c.signal, SIG_DFL);
  }
}

// A run whose program takes no notice of the first signal: the second ends the process as the
// signal does, and the recording's temporary file goes with it.
void SignalledTwice() {
  for (int i = 0; i < 1000; ++i) platform::InPort(InputStatus1ColourPort);
  std::raise(signal_to_raise);
  std::raise(signal_to_raise);
  for (;;) platform::InPort(InputStatus1ColourPort);
}

TEST_F(SignalTest, ASecondSignalEndsTheProcessAndLeavesNoTemporaryFile) {
  for (const SignalCase& c : kSignals) {
    SCOPED_TRACE(c.line);
    signal_to_raise = c.signal;
    const std::string gif = (folder / "run.gif").string();
    const pid_t child = fork();
    if (child == 0) {
      const std::vector<std::string_view> args = {"--headless", "--record", gif, "--until",
                                                  "100000000"};
      std::ostringstream out, err;
      host::RunKaax(args, SignalledTwice, out, err);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
    EXPECT_THAT(HiddenNames(folder), ::testing::IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(gif));
  }
}

// The kaax program started in `folder` with `args`, in a process group of its own as a shell
// gives a job, its standard output read line by line.
class KaaxProcess {
 public:
  // `file_size_limit`: the largest file it may write, as ulimit -f sets it (0: no limit).
  KaaxProcess(const std::filesystem::path& folder, std::vector<std::string> args,
              const char* program = KAAX_BINARY, rlim_t file_size_limit = 0) {
    int out_pipe[2];
    errors_ = std::tmpfile();
    if (errors_ == nullptr || pipe(out_pipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(fileno(errors_), STDERR_FILENO);
      if (file_size_limit != 0) {
        const struct rlimit limit = {file_size_limit, file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      }
      dup2(out_pipe[1], STDOUT_FILENO);
      close(out_pipe[0]);
      if (chdir(folder.c_str()) != 0) _exit(127);
      args.insert(args.begin(), program);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(program, argv.data());
      _exit(127);
    }
    setpgid(pid_, pid_);
    close(out_pipe[1]);
    out_ = fdopen(out_pipe[0], "r");
  }
  ~KaaxProcess() {
    if (out_ != nullptr) std::fclose(out_);
    if (errors_ != nullptr) std::fclose(errors_);
  }

  bool started() const { return pid_ > 0 && out_ != nullptr; }
  // All it writes on standard output from here on.
  std::string Rest() {
    std::string rest;
    for (std::string line = NextLine(); !line.empty(); line = NextLine()) rest += line;
    return rest;
  }
  std::string NextLine() {
    char line[256] = {};
    return std::fgets(line, sizeof line, out_) != nullptr ? line : "";
  }
  // What it has written on standard error.
  std::string Errors() {
    std::string errors;
    std::rewind(errors_);
    for (int c = std::fgetc(errors_); c != EOF; c = std::fgetc(errors_))
      errors += static_cast<char>(c);
    return errors;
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
  // As Wait, for at most `seconds`; then the process is killed and it gives -3.
  int WaitAtMost(int seconds) {
    for (int step = 0; step < seconds * 100; ++step) {
      int status = 0;
      const pid_t ended = waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      if (ended < 0) return -2;
      usleep(10'000);
    }
    kill(pid_, SIGKILL);
    Wait();
    return -3;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  FILE* errors_ = nullptr;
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

// Standard output's reader gone (kaax | head -1) and Ctrl+\\ end kaax at once, as ever, and
// the recording's temporary file goes with it.
TEST_F(SignalTest, ASignalThatKillsLeavesNoTemporaryFile) {
  Write("kaax.dat", SmallPicture());
  for (const int signal_number : {SIGPIPE, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    KaaxProcess kaax(folder, {"--headless", "--until", "100000000", "--record", "show.gif"});
    ASSERT_TRUE(kaax.started());
    EXPECT_EQ(kaax.NextLine(), "Wait a moment for KAAX stuff !!!\n");
    usleep(100'000);  // frames on their way into the GIF
    kaax.Signal(signal_number, false);
    EXPECT_EQ(kaax.WaitAtMost(5), -1) << "not ended by the signal";
    EXPECT_THAT(HiddenNames(folder), ::testing::IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder / "show.gif"));
  }
}

// Closing the terminal a recording runs in: the GIF is finished, as for Ctrl+C.
TEST_F(SignalTest, SighupFromOutsideFinishesTheGifAndEndsWith129) {
  Write("kaax.dat", SmallPicture());
  KaaxProcess kaax(folder, {"--headless", "--until", "100000000", "--record", "show.gif"});
  ASSERT_TRUE(kaax.started());
  EXPECT_EQ(kaax.NextLine(), "Wait a moment for KAAX stuff !!!\n");
  usleep(200'000);  // frames on their way into the GIF
  kaax.Signal(SIGHUP, true);
  EXPECT_EQ(kaax.Wait(), 129);
  EXPECT_EQ(GifEnd(folder / "show.gif"), "finished");
  EXPECT_THAT(HiddenNames(folder), ::testing::IsEmpty());
}

// Under ulimit -f, a file that grows past the limit is a write that fails: said, with nothing
// left of it, by kaax and kaaxtool alike.
TEST_F(SignalTest, AFilePastTheSizeLimitIsReportedAndLeavesNothing) {
  constexpr rlim_t Limit = 8 * 1024;  // less than the picture's 13 KiB PCX
  Write("kaax.dat", SmallPicture());
  struct LimitCase {
    const char* program;
    std::vector<std::string> args;
    const char* output;
    const char* said;  // on standard error, with the output's reason
  };
  const LimitCase cases[] = {
      {KAAX_BINARY,
       {"--headless", "--until", "600", "--record", "show.gif"},
       "show.gif",
       "kaax: cannot record show.gif: File too large"},
      {KAAXTOOL_BINARY,
       {"picture", "picture.pcx"},
       "picture.pcx",
       "cannot write picture.pcx: File too large"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.output);
    KaaxProcess process(folder, c.args, c.program, Limit);
    ASSERT_TRUE(process.started());
    process.Rest();
    EXPECT_EQ(process.Wait(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / c.output));
    EXPECT_THAT(HiddenNames(folder), ::testing::IsEmpty());
    EXPECT_THAT(process.Errors(), ::testing::HasSubstr(c.said));
  }
}

// A FIFO nobody reads: the screenshot waits beside the run, which goes on (the later one is
// written), and the first signal ends the wait and kaax, saying what was not written; an output
// opened before the run ends there at the first signal too.
TEST_F(SignalTest, AnOutputThatWaitsForAReaderNeitherHoldsTheRunNorOutlastsTheFirstSignal) {
  Write("kaax.dat", SmallPicture());
  ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((folder / "fifo.gif").c_str(), 0644), 0);
  struct WaitCase {
    const char* fifo;
    std::vector<std::string> args;
    const char* written;  // by the run that goes on, or nothing
    int exit_code;
    const char* said;
  };
  const WaitCase cases[] = {
      {"fifo.png",
       {"--headless", "--screenshot", "50:fifo.png", "--screenshot", "60:later.png", "--until",
        "70"},
       "later.png",
       1,
       "kaax: no screenshot fifo.png: the run was stopped before it could be written\n"},
      {"fifo.gif",
       {"--headless", "--record", "fifo.gif", "--until", "70"},
       nullptr,
       1,
       "kaax: cannot record fifo.gif: stopped before it could be written\n"},
  };
  for (const WaitCase& c : cases) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(c.fifo) + ", signal " + std::to_string(signal_number));
      std::filesystem::remove(folder / "later.png");
      KaaxProcess kaax(folder, c.args);
      ASSERT_TRUE(kaax.started());
      // Long enough for the run to reach its end.
      for (int step = 0; step < 200 && c.written && !std::filesystem::exists(folder / c.written);
           ++step)
        usleep(10'000);
      usleep(200'000);
      if (c.written) {
        EXPECT_TRUE(std::filesystem::exists(folder / c.written)) << "the run waited";
      }
      kaax.Signal(signal_number, false);
      EXPECT_EQ(kaax.WaitAtMost(5), c.exit_code) << kaax.Errors();
      EXPECT_THAT(kaax.Errors(), ::testing::HasSubstr(c.said));
      EXPECT_EQ(std::filesystem::status(folder / c.fifo).type(), std::filesystem::file_type::fifo);
      EXPECT_THAT(HiddenNames(folder), ::testing::IsEmpty());
    }
  }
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
