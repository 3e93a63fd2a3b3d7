// The display's time line: 449 lines of 800 dots at 25.175 MHz, input status 1 as sampled and
// as polled, the start address taken over at the retrace, and frames delivered to observers.
#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "platform/platform.h"
#include "vga_test_support.h"

namespace kaax_test {
namespace {

using platform::InPort;
constexpr uint16_t Status = 0x3DA;
constexpr uint8_t Retrace = 0x08;
constexpr uint8_t NoDisplay = 0x01;

class VgaTiming : public MachineTest {
 protected:
  VgaTiming() {
    SetSeventyHertzTiming();
    machine.vga.RestartFrame();
    frame_start_ = machine.clock.now();
    machine.WaitFor(1);  // so that the first read of a test samples rather than polls
  }
  pc::Picoseconds Line() const { return machine.vga.timing().line_ps; }
  uint32_t LineNow() const {
    return static_cast<uint32_t>(
        ((machine.clock.now() - frame_start_) % machine.vga.timing().frame_ps()) / Line());
  }
  pc::Picoseconds frame_start_ = 0;
  void WaitForRetraceStart() {
    while (InPort(Status) & Retrace) {}
    while (!(InPort(Status) & Retrace)) {}
  }
};

TEST_F(VgaTiming, SeventyHertzModesHave449LinesOf31Point778Microseconds) {
  const pc::vga::DisplayTiming timing = machine.vga.timing();
  EXPECT_EQ(timing.total_lines, 449u);
  EXPECT_EQ(timing.display_lines, 400u);
  EXPECT_EQ(timing.retrace_start_line, 412u);
  EXPECT_EQ(timing.retrace_end_line, 414u);
  EXPECT_EQ(timing.line_ps, 31'777'557u);  // 800 dots / 25.175 MHz
  EXPECT_NEAR(static_cast<double>(timing.frame_ps()) / 1e9, 14.268, 0.001);  // ms
}

TEST_F(VgaTiming, RepeatedReadsSeeTheStatusOnceMoreThenPollToItsNextChange) {
  // From line 0: display ends at 400, retrace 412-413, then line 0 of the next frame. Each
  // status is read twice at its time before the third read waits for the next one.
  struct Step {
    uint8_t status;
    uint32_t line;
  };
  const Step kSteps[] = {{0, 0},           {NoDisplay, 400}, {NoDisplay | Retrace, 412},
                         {NoDisplay, 414}, {0, 0},           {NoDisplay, 400}};
  for (const Step& step : kSteps) {
    for (int read = 0; read < 2; ++read) {
      EXPECT_EQ(InPort(Status), step.status) << "line " << step.line << " read " << read;
      EXPECT_EQ(LineNow(), step.line);
    }
  }
}

TEST_F(VgaTiming, AReadAfterTheClockMovedSamplesWithoutWaiting) {
  InPort(Status);
  machine.WaitFor(Line() * 100 + 5);
  const pc::Picoseconds before = machine.clock.now();
  EXPECT_EQ(InPort(Status), 0);
  EXPECT_EQ(machine.clock.now(), before);
}

TEST_F(VgaTiming, WaitingForTheRetraceTakesOneFrameEachTimeAndCountsRetraces) {
  WaitForRetraceStart();
  const pc::Picoseconds first = machine.clock.now();
  EXPECT_EQ(machine.frame_count(), 1u);
  WaitForRetraceStart();  // called right as a retrace begins: waits for the next one
  EXPECT_EQ(machine.clock.now() - first, machine.vga.timing().frame_ps());
  EXPECT_EQ(machine.frame_count(), 2u);
}

TEST_F(VgaTiming, StartAddressIsTakenOverOnlyAtTheStartOfTheRetrace) {
  WaitForRetraceStart();
  WriteIndexed(0x3D4, 0x0C, 0x80);
  EXPECT_EQ(machine.vga.latched_start_address(), 0u) << "this retrace has begun already";
  WaitForRetraceStart();
  EXPECT_EQ(machine.vga.latched_start_address(), 0x8000u);
}

TEST_F(VgaTiming, ScreenOffKeepsTheTimingRunning) {
  WaitForRetraceStart();
  const pc::Picoseconds on = machine.clock.now();
  WriteIndexed(0x3C4, 0x01, 0x21);
  WaitForRetraceStart();
  EXPECT_EQ(machine.clock.now() - on, machine.vga.timing().frame_ps());
}

class RecordingObserver : public pc::FrameObserver {
 public:
  void OnRetraceStart(uint64_t number) override { starts.push_back(number); }
  bool WantsFrame(uint64_t number) const override { return number % 2 == 0; }
  void OnFrame(const pc::Frame& frame) override { frames.push_back(frame.number); }
  std::vector<uint64_t> starts, frames;
};

TEST_F(VgaTiming, ObserversSeeEveryRetraceAndOnlyTheFramesTheyAskFor) {
  RecordingObserver observer;
  machine.vga.AddObserver(&observer);
  machine.WaitFor(machine.vga.timing().frame_ps() * 5);  // a long delay crosses five frames
  machine.vga.RemoveObserver(&observer);
  EXPECT_EQ(observer.starts, (std::vector<uint64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(observer.frames, (std::vector<uint64_t>{2, 4}));
}

}  // namespace
}  // namespace kaax_test

namespace kaax_test {
namespace {

class EveryFrameObserver : public pc::FrameObserver {
 public:
  bool WantsFrame(uint64_t) const override { return true; }
  void OnFrame(const pc::Frame& frame) override { frames.push_back(frame.number); }
  std::vector<uint64_t> frames;
};

TEST_F(VgaTiming, AModeSetInsideARetraceStillDeliversThatRetracesFrame) {
  // The show's farewell: its last page flip returns as a retrace begins, then mode 3 is set.
  EveryFrameObserver observer;
  machine.vga.AddObserver(&observer);
  WaitForRetraceStart();
  const uint64_t retrace = machine.frame_count();
  machine.video_bios.SetMode(0x03);
  EXPECT_EQ(observer.frames, (std::vector<uint64_t>{retrace})) << "composed at the mode set";
  WaitForRetraceStart();
  while (InPort(Status) & Retrace) {}
  WaitFrameShown();
  machine.vga.RemoveObserver(&observer);
  EXPECT_EQ(observer.frames, (std::vector<uint64_t>{retrace, retrace + 1}));
}

}  // namespace
}  // namespace kaax_test
