// What every frontend needs of a running machine, in one run component: keys in by their PC
// place, the locks at start, the LEDs and the newest composed frame out, a stop from outside,
// and the run let go as far as the frontend asks (a point of machine time, a frame, or freely).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/run.h"
#include "platform/pc/clock.h"
#include "platform/pc/frame.h"
#include "platform/pc/keyboard.h"

namespace frontend {

// The frontend's thread and the machine's may be two threads (the window, a libretro core) or
// one (the page, whose machine parks on its own stack): everything the frontend's side calls
// is safe from another thread.
class MachineLink : public host::RunComponent {
 public:
  struct Hooks {
    // On the machine's thread whenever the frontend has news to take (a frame, the LEDs, a
    // park, the end); cheap, and safe from any thread. Called again only after Woken().
    std::function<void()> wake;
    // On the machine's own stack once the run has gone as far as asked; returns when the
    // frontend has asked for more (the page's Asyncify park). Without one the machine's thread
    // waits on the link until the frontend's thread asks.
    std::function<void()> park;
  };

  // `host_locks`: the lock flags (as the BIOS flag byte has them) the machine starts with, or
  // nothing for its own. Until the frontend first asks, the run parks at its first retrace.
  explicit MachineLink(std::optional<uint8_t> host_locks, Hooks hooks = {});

  // ---- The frontend's side.
  // Runs until just before the first retrace that starts after machine time `due`: the frame
  // on show is then the newest composed by that time.
  void RunUntilTime(pc::Picoseconds due);
  // Runs until frame `number` has been composed (at once when it already has).
  void RunUntilFrame(uint64_t number);
  void RunFreely();  // never parks: a frontend on the wall clock
  // Waits until the run has gone as far as asked, or has ended. Only for a link without a park
  // hook, from a thread other than the machine's.
  void WaitUntilParked();

  void Type(const pc::Keystroke& stroke);  // typed at the next retrace
  void Stop();  // the run ends at its next retrace (or sooner), exit code 0
  // Swaps the newest frame into `into` when one came since the last take.
  bool TakeFrame(pc::Frame& into);
  uint64_t frame_number() const { return frame_number_.load(); }  // the newest; 0: none yet
  uint8_t leds() const { return leds_.load(); }
  pc::Picoseconds machine_time() const { return machine_time_.load(); }  // as last parked
  std::optional<int> exit_code() const;
  void Woken() { wake_pending_.store(false); }  // the next news wakes the frontend again
  // A line for the machine's error output, written at the next retrace by the machine's thread.
  void Say(std::string line);
  std::vector<std::string> TakeMessages();  // lines not written yet; for after the run

  // The run is over with `exit_code`: the frontend's part once Run::Execute has returned.
  void Ended(int exit_code);

  // ---- Frame timing, for the window's --frame-log and the pacing figures.
  struct FrameTimes {
    uint64_t number;
    int64_t composed_us;  // wall clock since the link was made
    int64_t shown_us;     // -1: never shown, a newer frame came first
  };
  void KeepFrameTimes() { keep_times_ = true; }  // before the run starts
  void Shown(uint64_t number);                   // the frontend presented frame `number`
  std::vector<FrameTimes> frame_times() const;

  // ---- The run's phases, on the machine's thread.
  void BeforeProgram(pc::Machine& machine, host::RunReport& report) override;
  void OnRetraceStart(uint64_t number) override;
  bool WantsFrame(uint64_t /*number*/) const override { return true; }
  void OnFrame(const pc::Frame& frame) override;  // newest wins
  void OnLedsChanged(uint8_t leds, uint64_t frame) override;
  std::optional<int> PendingStop() override;

 private:
  enum class Goal : uint8_t { Frame, Time, Free };

  bool AtGoalLocked() const;  // mutex_ held
  void ParkWhileAtGoal();
  void Wake();
  int64_t MicrosecondsNow() const;

  Hooks hooks_;
  const std::optional<uint8_t> host_locks_;
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> stop_{false};
  std::atomic<uint8_t> leds_{0};
  std::atomic<uint64_t> frame_number_{0};
  std::atomic<pc::Picoseconds> machine_time_{0};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool keep_times_ = false;

  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  Goal goal_ = Goal::Frame;
  uint64_t due_frame_ = 0;
  pc::Picoseconds due_ps_ = 0;
  uint64_t asked_ = 0;   // counts the frontend's asks and the stop
  uint64_t parked_ = 0;  // the ask the machine last parked for
  bool fresh_ = false;
  pc::Frame newest_;
  std::vector<pc::Keystroke> typed_;
  std::vector<std::string> messages_;
  std::optional<int> exit_code_;
  std::vector<FrameTimes> times_;

  pc::Machine* machine_ = nullptr;  // the machine's thread only
};

}  // namespace frontend
