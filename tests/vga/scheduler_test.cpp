// The machine's scheduler: device events run in time order, each with the clock at its own
// time, with the VGA's retrace start and end as its first client and a second device beside it.
#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "vga_test_support.h"

namespace kaax_test {
namespace {

// A second timed device: notes each of its events with the clock's time when it runs.
class Timer final : public pc::TimedDevice {
 public:
  explicit Timer(pc::Machine& machine) : machine_(machine) {}
  // The scheduler keeps events for this device by reference, so none may stay pending once the
  // timer is gone. In the fixture the timer is a member beside a machine held by the base class,
  // so it goes first and the scheduler is still there to be told.
  ~Timer() { machine_.scheduler.Cancel(*this); }

  struct Run {
    uint8_t event;
    pc::Picoseconds at;
    bool operator==(const Run&) const = default;
  };
  void RunEvent(uint8_t event) override {
    // The time is read from the clock as the event runs, not copied from the request, so an event
    // run early or late shows up as a wrong `at`.
    runs.push_back({event, machine_.clock.now()});
    retraces_seen.push_back(machine_.frame_count());
  }
  void At(pc::Picoseconds when, uint8_t event) { machine_.scheduler.Schedule(when, *this, event); }

  std::vector<Run> runs;
  std::vector<uint64_t> retraces_seen;  // the machine's frame count at each run

 private:
  pc::Machine& machine_;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Timer;
// without it a failed comparison prints the raw bytes of each Run.
void PrintTo(const Timer::Run& run, std::ostream* os) {
  *os << "event " << int{run.event} << " at " << run.at;
}

class MachineScheduler : public MachineTest {
 protected:
  MachineScheduler() {
    SetSeventyHertzTiming();
    machine.vga.RestartFrame();
    frame_start_ = machine.clock.now();
  }
  pc::Picoseconds Line() const { return machine.vga.timing().line_ps; }
  pc::Picoseconds Frame() const { return machine.vga.timing().frame_ps(); }
  // Frames count from 0 here, while the machine's frame count is already 1 once retrace 0 has
  // started.
  pc::Picoseconds RetraceStart(uint64_t frame) const {
    return frame_start_ + frame * Frame() + 412 * Line();
  }
  pc::Picoseconds RetraceEnd(uint64_t frame) const {
    return frame_start_ + frame * Frame() + 414 * Line();
  }
  // The end of the display period after retrace `frame`, when that retrace's frame is shown.
  pc::Picoseconds FrameShown(uint64_t frame) const {
    // A retrace's frame is shown in the display period after it, hence frame + 1: FrameShown(0) is
    // one frame and 400 lines from the start, 12 lines before RetraceStart(1).
    return frame_start_ + (frame + 1) * Frame() + 400 * Line();
  }

  pc::Picoseconds frame_start_ = 0;
  Timer timer{machine};
};

TEST_F(MachineScheduler, EventsRunInTimeOrderEachAtItsOwnTimeAndTiesInTheOrderScheduled) {
  const pc::Picoseconds t = machine.clock.now();
  timer.At(t + 300, 1);
  timer.At(t + 100, 2);
  timer.At(t + 200, 3);
  timer.At(t + 100, 4);
  machine.WaitFor(1000);
  EXPECT_EQ(timer.runs,
            (std::vector<Timer::Run>{{2, t + 100}, {4, t + 100}, {3, t + 200}, {1, t + 300}}));
  // The wait goes on to its full length after the last event at t + 300.
  EXPECT_EQ(machine.clock.now(), t + 1000);
}

TEST_F(MachineScheduler, AnEventDueAtTheEndOfAWaitRunsInItAndALaterOneWaits) {
  const pc::Picoseconds t = machine.clock.now();
  timer.At(t + 500, 1);
  timer.At(t + 501, 2);
  machine.WaitFor(500);
  EXPECT_EQ(timer.runs, (std::vector<Timer::Run>{{1, t + 500}}));
  machine.WaitFor(1);
  EXPECT_EQ(timer.runs, (std::vector<Timer::Run>{{1, t + 500}, {2, t + 501}}));
}

TEST_F(MachineScheduler, CancelTakesOffOnlyTheEventNamed) {
  const pc::Picoseconds t = machine.clock.now();
  timer.At(t + 100, 1);
  timer.At(t + 200, 2);
  // The result tells whether the event was pending, so the same call again gives false.
  EXPECT_TRUE(machine.scheduler.Cancel(timer, 1));
  EXPECT_FALSE(machine.scheduler.Cancel(timer, 1)) << "no longer pending";
  machine.WaitFor(1000);
  EXPECT_EQ(timer.runs, (std::vector<Timer::Run>{{2, t + 200}}));
}

class RetraceTimes : public pc::FrameObserver {
 public:
  explicit RetraceTimes(const pc::Clock& clock) : clock_(clock) {}
  void OnRetraceStart(uint64_t) override { starts.push_back(clock_.now()); }
  bool WantsFrame(uint64_t) const override { return true; }
  void OnFrame(const pc::Frame&) override { shown.push_back(clock_.now()); }
  std::vector<pc::Picoseconds> starts, shown;

 private:
  const pc::Clock& clock_;
};

TEST_F(MachineScheduler, ASecondDevicesEventsInsideTheRetraceLeaveTheRetracesTimesAsTheyWere) {
  RetraceTimes retraces(machine.clock);
  machine.vga.AddObserver(&retraces);
  timer.At(RetraceStart(0), 1);           // at the same time as the retrace start, scheduled later
  timer.At(RetraceStart(0) + Line(), 2);  // inside the retrace
  timer.At(RetraceEnd(0), 3);
  // Two frames take in both retrace starts but only the first shown frame, as FrameShown(1) lies
  // 400 lines beyond the end of the wait.
  machine.WaitFor(2 * Frame());
  machine.vga.RemoveObserver(&retraces);
  EXPECT_EQ(timer.runs,
            (std::vector<Timer::Run>{
                {1, RetraceStart(0)}, {2, RetraceStart(0) + Line()}, {3, RetraceEnd(0)}}));
  EXPECT_EQ(timer.retraces_seen[0], 1u) << "the retrace start, scheduled first, ran first";
  EXPECT_EQ(retraces.starts, (std::vector<pc::Picoseconds>{RetraceStart(0), RetraceStart(1)}));
  EXPECT_EQ(retraces.shown, (std::vector<pc::Picoseconds>{FrameShown(0)}));
  EXPECT_EQ(machine.frame_count(), 2u);
}

// Stops the machine at the first retrace start, as a run's last frame does.
class StopAtRetraceStart : public pc::FrameObserver {
 public:
  void OnRetraceStart(uint64_t number) override {
    // Only the first retrace throws; the second comes with number 2, so the later wait can finish.
    if (number == 1) throw pc::MachineStopped{7};
  }
};

TEST_F(MachineScheduler, AnObserverThatStopsTheMachineLeavesTheFramesDisplayScheduled) {
  StopAtRetraceStart stop;
  RetraceTimes retraces(machine.clock);
  // Observers are called in the order added, so the throw keeps `retraces` from hearing of the
  // first retrace.
  machine.vga.AddObserver(&stop);
  machine.vga.AddObserver(&retraces);
  EXPECT_THROW(machine.WaitFor(Frame()), pc::MachineStopped);
  EXPECT_EQ(machine.clock.now(), RetraceStart(0));
  EXPECT_EQ(machine.frame_count(), 1u);
  // This wait starts at RetraceStart(0), where the throw left the clock, and ends exactly at
  // RetraceStart(1), which still runs because an event due at a wait's end belongs to it.
  machine.WaitFor(Frame());
  machine.vga.RemoveObserver(&retraces);
  machine.vga.RemoveObserver(&stop);
  EXPECT_EQ(retraces.shown, (std::vector<pc::Picoseconds>{FrameShown(0)}));
  EXPECT_EQ(retraces.starts, (std::vector<pc::Picoseconds>{RetraceStart(1)}))
      << "the stopping observer ran first";
  EXPECT_EQ(machine.frame_count(), 2u);
}

TEST_F(MachineScheduler, AModeSetReschedulesTheRetraceAndKeepsAnotherDevicesEvents) {
  machine.WaitFor(100 * Line());
  const pc::Picoseconds mode_set = machine.clock.now();
  timer.At(mode_set + 5 * Line(), 1);
  machine.video_bios.SetMode(0x13);  // 70 Hz as well, from line 0 now
  RetraceTimes retraces(machine.clock);
  machine.vga.AddObserver(&retraces);
  machine.WaitFor(Frame());
  machine.vga.RemoveObserver(&retraces);
  EXPECT_EQ(timer.runs, (std::vector<Timer::Run>{{1, mode_set + 5 * Line()}}));
  // The old retrace was due 312 lines after the mode set (412 - 100); had it stayed scheduled,
  // there would be a second start here.
  ASSERT_EQ(retraces.starts.size(), 1u);
  EXPECT_EQ(retraces.starts[0], mode_set + machine.vga.timing().retrace_start_line * Line());
}

}  // namespace
}  // namespace kaax_test
