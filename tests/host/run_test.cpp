// The run's phases as its components see them: the list's order at every retrace, frame, LED
// change and end; a stop that hides the rest of a frame; a stop from outside in the middle of a
// long read; and each way a run fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/exit_codes.h"
#include "host/run.h"
#include "platform/pc/vga/ports.h"
#include "platform/platform.h"
#include "test_files.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;

using ::testing::ElementsAre;

void WaitForRetraceStart() {
  while (platform::InPort(InputStatus1ColourPort) & 0x08) {}
  while (!(platform::InPort(InputStatus1ColourPort) & 0x08)) {}
}

void ThreeRetracesThenExit7() {
  for (int i = 0; i < 3; ++i) WaitForRetraceStart();
  platform::Exit(7);
}

// Num Lock off through the flag byte, then the BIOS status call that lights the LEDs to match.
void NumLockOffThenEnd() {
  platform::AndByte(0x40, 0x17, static_cast<uint8_t>(~0x20));
  (void)platform::KeyAvailable();
}

void Faulting() { throw std::runtime_error("a fault of the host"); }

// Writes each phase it sees, with its name, into the log the test reads.
class Logger : public host::RunComponent {
 public:
  Logger(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  void BeforeProgram(pc::Machine& /*machine*/, host::RunReport& report) override {
    Note("before");
    if (fail_before_) report.Fail(name_ + " cannot start");
  }
  void OnRetraceStart(uint64_t number) override {
    Note("retrace " + std::to_string(number));
    if (number == stop_at_retrace_) throw pc::MachineStopped{stop_exit_code_};
  }
  bool WantsFrame(uint64_t number) const override { return number <= 2; }
  void OnFrame(const pc::Frame& frame) override { Note("frame " + std::to_string(frame.number)); }
  void OnLedsChanged(uint8_t leds, uint64_t /*frame*/) override {
    Note("leds " + std::to_string(leds));
  }
  void AtEnd(pc::Machine& /*machine*/, host::RunReport& report) override {
    Note("end " + std::to_string(report.exit_code()));
    if (fail_at_end_) report.Fail(name_ + " could not finish");
  }
  void OnFailure() override { Note("failure"); }

  bool fail_before_ = false;
  bool fail_at_end_ = false;
  uint64_t stop_at_retrace_ = 0;
  int stop_exit_code_ = 0;

 private:
  void Note(const std::string& what) { log_.push_back(name_ + ": " + what); }

  std::string name_;
  std::vector<std::string>& log_;
};

struct RunFixture {
  std::ostringstream err;
  std::vector<std::string> log;
  host::Run run{pc::MachineOptions{}, err};
  Logger& first = run.Add<Logger>("first", log);
  Logger& second = run.Add<Logger>("second", log);
};

TEST(Run, EveryPhaseReachesTheComponentsInTheListsOrder) {
  RunFixture fixture;
  EXPECT_EQ(fixture.run.Execute(ThreeRetracesThenExit7), 7);
  EXPECT_THAT(fixture.log, ElementsAre("first: before", "second: before", "first: retrace 1",
                                       "second: retrace 1", "first: frame 1", "second: frame 1",
                                       "first: retrace 2", "second: retrace 2", "first: frame 2",
                                       "second: frame 2", "first: retrace 3", "second: retrace 3",
                                       "first: end 7", "second: end 7"));
  EXPECT_EQ(fixture.err.str(), "");
}

TEST(Run, LedChangesReachTheComponentsInOrder) {
  RunFixture fixture;
  EXPECT_EQ(fixture.run.Execute(NumLockOffThenEnd), 0);
  EXPECT_THAT(fixture.log, ElementsAre("first: before", "second: before", "first: leds 0",
                                       "second: leds 0", "first: end 0", "second: end 0"));
}

TEST(Run, AComponentThatStopsTheMachineHidesThatRetraceFromTheComponentsAfterIt) {
  RunFixture fixture;
  fixture.first.stop_at_retrace_ = 2;
  fixture.first.stop_exit_code_ = 42;
  EXPECT_EQ(fixture.run.Execute(ThreeRetracesThenExit7), 42);
  EXPECT_THAT(fixture.log, ElementsAre("first: before", "second: before", "first: retrace 1",
                                       "second: retrace 1", "first: frame 1", "second: frame 1",
                                       "first: retrace 2", "first: end 42", "second: end 42"));
}

TEST(Run, AFailureBeforeTheProgramRunsNothingAndEveryComponentAbandons) {
  RunFixture fixture;
  fixture.first.fail_before_ = true;
  EXPECT_EQ(fixture.run.Execute(ThreeRetracesThenExit7), host::ExitHostFailure);
  EXPECT_THAT(fixture.log, ElementsAre("first: before", "first: failure", "second: failure"));
  EXPECT_EQ(fixture.run.machine().frame_count(), 0u);
  EXPECT_EQ(fixture.err.str(), "kaax: first cannot start\n");
}

TEST(Run, AFailureAtTheEndMakesTheComponentsAfterItAbandonAndTheRunExitWith1) {
  RunFixture fixture;
  fixture.first.fail_at_end_ = true;
  EXPECT_EQ(fixture.run.Execute(ThreeRetracesThenExit7), host::ExitHostFailure);
  ASSERT_GE(fixture.log.size(), 2u);
  EXPECT_THAT(std::vector<std::string>(fixture.log.end() - 2, fixture.log.end()),
              ElementsAre("first: end 7", "second: failure"));
  EXPECT_EQ(fixture.err.str(), "kaax: first could not finish\n");
}

TEST(Run, AFaultOfTheMachineAbandonsEveryComponentBeforeItIsReported) {
  RunFixture fixture;
  EXPECT_EQ(fixture.run.Execute(Faulting), host::ExitHostFailure);
  EXPECT_THAT(fixture.log,
              ElementsAre("first: before", "second: before", "first: failure", "second: failure"));
  EXPECT_EQ(fixture.err.str(), "kaax: the run failed after 0 retraces: a fault of the host\n");
}

// Reads one line of BIG.TXT, 64 MiB without a line end, then ends.
void ReadOneHugeLine() {
  platform::File file{};
  if (platform::OpenText(file, "BIG.TXT") != platform::IoOk) platform::Exit(99);
  platform::ShortString<255> line{};
  platform::ReadLine(file, line);
  platform::Close(file);
}

// A stop from outside (a signal, a closed window) that comes while the machine is busy.
class StopAsked : public host::RunComponent {
 public:
  explicit StopAsked(int after_looks) : looks_left_(after_looks) {}
  std::optional<int> PendingStop() override {
    if (looks_left_ > 0) --looks_left_;
    return looks_left_ == 0 ? std::optional<int>(77) : std::nullopt;
  }

 private:
  int looks_left_;
};

TEST(Run, AStopFromOutsideEndsAReadThroughAHugeFileBeforeItsEnd) {
  const TemporaryFolder scratch;
  const std::filesystem::path& folder = scratch.path();
  std::ofstream(folder / "BIG.TXT").close();
  std::filesystem::resize_file(folder / "BIG.TXT", 64u << 20);  // sparse: zeros, no CR
  pc::MachineOptions options;
  options.current_directory = folder;
  std::ostringstream err;
  host::Run run(options, err);
  run.Add<StopAsked>(3);
  // No retrace comes while the line is read: the read itself looks for the stop.
  EXPECT_EQ(run.Execute(ReadOneHugeLine), 77);
  EXPECT_EQ(run.machine().frame_count(), 0u);
}

}  // namespace
}  // namespace kaax_test
