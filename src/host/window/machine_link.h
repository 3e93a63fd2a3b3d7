// What passes between the window's thread and the machine's: the newest composed frame (the
// window shows it at its own refresh), the LEDs, the keys typed, the close, and kaax's
// messages, each handed over under one lock, never the machine itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/run.h"
#include "host/window/keystroke.h"
#include "platform/pc/frame.h"

namespace host {

// The window's part in the run, first in its list: it sees every retrace and frame before the
// captures do, and ends the run at the retrace after the window closed.
class MachineLink : public RunComponent {
 public:
  // `wake` is called on the machine's thread whenever the window has something new to take;
  // it must be cheap and safe from any thread. `host_locks` are the host keyboard's lock
  // flags (as the BIOS flag byte has them), which the machine starts with.
  MachineLink(std::function<void()> wake, uint8_t host_locks);

  // ---- The machine's thread.
  // Before the program starts: the locks as the host has them, and the machine the keys go to.
  void BeforeProgram(pc::Machine& machine, RunReport& report) override;
  // Types the keys that came since the last retrace, writes the messages waiting, and stops the
  // machine (exit code 0) once the window has closed.
  void OnRetraceStart(uint64_t number) override;
  std::optional<int> PendingStop() override;  // exit code 0 once the window has closed
  bool WantsFrame(uint64_t /*number*/) const override { return true; }
  void OnFrame(const pc::Frame& frame) override;  // the frame waits for the window, newest wins
  void OnLedsChanged(uint8_t leds, uint64_t frame) override;
  void Ended(int exit_code);  // the run is over

  // ---- The window's thread.
  void Type(const Keystroke& stroke);
  void Close();
  // Swaps the newest frame into `into` when one came since the last take.
  bool TakeFrame(pc::Frame& into);
  uint8_t leds() const { return leds_.load(); }
  std::optional<int> exit_code() const;
  // A line for kaax's standard error, written by the machine's thread (which owns it).
  void Say(std::string line);
  // Lines not yet written; for after the machine's thread has ended.
  std::vector<std::string> TakeMessages();
  // Clears the wake request, so the next news wakes the window again.
  void Woken() { wake_pending_.store(false); }

  // ---- Frame timing, for --frame-log and the pacing figures.
  struct FrameTimes {
    uint64_t number;
    int64_t composed_us;  // wall clock since the link was made
    int64_t shown_us;     // -1: never shown, a newer frame came first
  };
  void KeepFrameTimes() { keep_times_ = true; }
  void Shown(uint64_t number);  // the window presented frame `number`
  std::vector<FrameTimes> frame_times() const;

 private:
  void Wake();
  int64_t MicrosecondsNow() const;

  std::function<void()> wake_;
  std::atomic<bool> wake_pending_{false};
  const uint8_t host_locks_;
  std::atomic<uint8_t> leds_{0};
  std::atomic<bool> closed_{false};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool keep_times_ = false;  // set before the threads start

  mutable std::mutex mutex_;  // guards everything below
  pc::Frame newest_;
  bool fresh_ = false;
  std::deque<Keystroke> typed_;
  std::vector<std::string> messages_;
  std::optional<int> exit_code_;
  std::vector<FrameTimes> times_;

  pc::Machine* machine_ = nullptr;  // the machine's thread only
};

}  // namespace host
