// kaax_soak: the whole intro for a million frames (about four hours of show) on the free
// clock, checking at every retrace that it neither drifts nor grows. Reports frames per second
// and peak memory; ends with exit code 1 at the first broken promise.
//   kaax_soak [FRAMES [DATA-FOLDER]]   (defaults: 1000000, the build tree's kaax.dat and kaax.ovr)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "bobs/bobs.h"
#include "lights/lights.h"
#include "platform/pc/key_names.h"
#include "platform/pc/machine.h"
#include "scroller/scroller.h"
#include "show/intro.h"
#include "show/show.h"

namespace {

constexpr int PassesPerLine = 180;
constexpr int TicksPerLightStep = 30;
constexpr int SettlingPasses = 4;  // bobs may start above the band; their first moves bring them in
constexpr uint8_t LockBits = 0x70;  // Scroll, Num and Caps Lock in the keyboard flags
// The lock lit after each chase step, from the first: Num, Caps, Scroll, Caps.
constexpr uint8_t LitAfterStep[4] = {0x20, 0x40, 0x10, 0x40};
constexpr long GrowthAllowedKib = 1024;  // a page or two of allocator noise, no more

// Peak and current resident memory of this process, in KiB, from /proc/self/status.
struct Memory {
  long peak_kib = 0, resident_kib = 0;
};
Memory ReadMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    fields >> key >> value;
    if (key == "VmHWM:") memory.peak_kib = value;
    if (key == "VmRSS:") memory.resident_kib = value;
  }
  return memory;
}

[[noreturn]] void Broken(uint64_t frame, const std::string& what) {
  std::cerr << fmt::format("kaax_soak: at frame {}: {}\n", frame, what);
  std::exit(1);
}

// Watches the show at every retrace start, when a pass waits in ShowPage with its text and
// light work done and the bobs of the hidden page still to move.
class ShowWatch : public pc::FrameObserver {
 public:
  explicit ShowWatch(pc::Machine& machine) : machine_(machine) {}

  void OnRetraceStart(uint64_t frame) override {
    if (Bobs[0] == nullptr || FrameCount == last_frame_count_)
      return;  // not in the loop, or no new pass
    const bool line_changed = FrameCount == 0;
    last_frame_count_ = FrameCount;
    ++passes_;
    if (passes_ == SettlingPasses) {
      start_ = ReadMemory();
      heap_free_ = machine_.dos.heap().bytes_free();
    }
    if (passes_ >= SettlingPasses) CheckBobs(frame);
    CheckText(frame, line_changed);
    CheckLights(frame);
    if (passes_ > SettlingPasses && machine_.dos.heap().bytes_free() != heap_free_)
      Broken(frame, "the heap grew");
    last_frame_ = frame;
  }

  void Report(double seconds) const {
    const Memory end = ReadMemory();
    std::cout << fmt::format("frames            {}\n", last_frame_);
    std::cout << fmt::format("passes            {}\n", passes_);
    std::cout << fmt::format("seconds           {:.1f}\n", seconds);
    std::cout << fmt::format("frames per second {:.0f}\n",
                             static_cast<double>(last_frame_) / seconds);
    std::cout << fmt::format("text changes      {}, each after {} passes\n", line_changes_,
                             PassesPerLine);
    std::cout << fmt::format("light steps       {}, each after {} ticks\n", light_steps_,
                             TicksPerLightStep);
    std::cout << fmt::format("peak memory       {} KiB at the start, {} KiB at the end\n",
                             start_.peak_kib, end.peak_kib);
    std::cout << fmt::format("resident memory   {} KiB at the start, {} KiB at the end\n",
                             start_.resident_kib, end.resident_kib);
    if (end.resident_kib - start_.resident_kib > GrowthAllowedKib) {
      Broken(last_frame_,
             fmt::format("resident memory grew by {} KiB", end.resident_kib - start_.resident_kib));
    }
  }

 private:
  void CheckBobs(uint64_t frame) const {
    for (int i = 0; i < BobCount; ++i) {
      const Bob& bob = *Bobs[i];
      for (int page = 0; page < 2; ++page) {
        const bool inside = bob.x[page] >= BandLeft &&
                            bob.x[page] + bob.image->width <= BandRight && bob.y[page] >= BandTop &&
                            bob.y[page] + bob.image->rows <= BandBottom;
        if (!inside) {
          Broken(frame, fmt::format("bob {} on page {} at ({}, {}) is outside its band", i + 1,
                                    page, bob.x[page], bob.y[page]));
        }
      }
    }
  }

  void CheckText(uint64_t frame, bool line_changed) {
    if (!line_changed) return;
    if (last_line_pass_ && passes_ - *last_line_pass_ != PassesPerLine) {
      Broken(frame, fmt::format("the text changed after {} passes", passes_ - *last_line_pass_));
    }
    if (LineIndex < 1 || LineIndex >= LineCount)
      Broken(frame, fmt::format("line {} is on show", LineIndex));
    last_line_pass_ = passes_;
    ++line_changes_;
  }

  // A tick is a pass in which LedTimer moved; every 30th makes the next step of the chase.
  void CheckLights(uint64_t frame) {
    if (LedTimer == last_led_timer_) return;
    last_led_timer_ = LedTimer;
    ++ticks_;
    if (LedStep == last_led_step_) return;
    if (last_step_tick_ && ticks_ - *last_step_tick_ != TicksPerLightStep) {
      Broken(frame, fmt::format("the lights stepped after {} ticks", ticks_ - *last_step_tick_));
    }
    const int step = (LedStep + 3) % 4;  // LedStep 1, 2, 3 and then 0 after the fourth step
    const uint8_t locks = machine_.ReadByte(0x0040, 0x0017) & LockBits;
    if (locks != LitAfterStep[step])
      Broken(frame, fmt::format("after step {} the locks are {:02X}h", step + 1, locks));
    last_step_tick_ = ticks_;
    last_led_step_ = LedStep;
    ++light_steps_;
  }

  pc::Machine& machine_;
  int16_t last_frame_count_ = -1;
  uint64_t passes_ = 0, last_frame_ = 0, line_changes_ = 0, ticks_ = 0, light_steps_ = 0;
  std::optional<uint64_t> last_line_pass_, last_step_tick_;
  int16_t last_led_timer_ = -1, last_led_step_ = 0;
  Memory start_;
  uint32_t heap_free_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
  pc::MachineOptions options;
  options.current_directory = argc > 2 ? argv[2] : KAAX_DATA_FOLDER;
  options.seed = 1;
  std::ostringstream console;
  options.console_echo = &console;
  pc::Machine machine(options);
  ShowWatch watch(machine);
  machine.vga.AddObserver(&watch);
  machine.keyboard.PressAt(frames, *pc::KeyNamed("space"));  // the show's end, then the farewell

  const auto start = std::chrono::steady_clock::now();
  const int exit_code = pc::RunProgram(machine, IntroMain);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  machine.vga.RemoveObserver(&watch);
  if (exit_code != 0)
    Broken(machine.frame_count(), fmt::format("the intro ended with exit code {}", exit_code));
  if (console.str().find("Enjoy the following stuff, bye !") == std::string::npos) {
    Broken(machine.frame_count(), "no farewell line: the show did not run to its key");
  }
  watch.Report(seconds.count());
  return 0;
}
