// The web page's part in the run: it lets the machine run as far as the page asks (a point of
// the machine's time, or a frame), then suspends the program until the page asks for more.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "host/run.h"
#include "host/window/keystroke.h"
#include "platform/pc/clock.h"
#include "platform/pc/frame.h"

namespace web {

class PageLink : public host::RunComponent {
 public:
  // `suspend` is called on the machine's own stack whenever the run has gone as far as asked,
  // and returns once the page has asked for more (in the browser it parks the program through
  // Asyncify). `host_locks` are the lock flags the machine starts with, or nothing for its own.
  PageLink(std::function<void()> suspend, std::optional<uint8_t> host_locks);

  // ---- What the page asks for, between two suspensions.
  // Runs until just before the first retrace that starts after machine time `due`: the frame
  // on show is then the newest composed by that time.
  void RunUntilTime(pc::Picoseconds due);
  // Runs until frame `number` has been composed (at once when it already has). Until the page
  // first asks, the run parks at its first retrace.
  void RunUntilFrame(uint64_t number);
  void Type(const host::Keystroke& stroke);  // typed at the next retrace
  void Stop();                               // the run ends at its next retrace, exit code 0

  const pc::Frame& newest() const { return newest_; }  // width 0 until the first frame
  uint8_t leds() const { return leds_; }
  pc::Picoseconds machine_time() const;

  // ---- The run's phases.
  void BeforeProgram(pc::Machine& machine, host::RunReport& report) override;
  void OnRetraceStart(uint64_t number) override;
  bool WantsFrame(uint64_t /*number*/) const override { return true; }
  void OnFrame(const pc::Frame& frame) override;
  void OnLedsChanged(uint8_t leds, uint64_t frame) override;
  std::optional<int> PendingStop() override;

 private:
  bool AtGoal() const;  // the run has gone as far as the page asked
  void Suspend();
  void TypeWaitingKeys();

  std::function<void()> suspend_;
  const std::optional<uint8_t> host_locks_;
  pc::Picoseconds due_ps_ = std::numeric_limits<pc::Picoseconds>::max();
  uint64_t due_frame_ = 0;
  std::vector<host::Keystroke> typed_;
  bool stop_ = false;
  pc::Frame newest_;
  uint8_t leds_ = 0;
  pc::Machine* machine_ = nullptr;
};

}  // namespace web
