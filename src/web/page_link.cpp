// The page's link: the run is asked forward in steps, by time for the paced page and by frame
// for the tests' manual clock, and parks the program between the steps.
#include "web/page_link.h"

#include <utility>

#include "platform/pc/machine.h"

namespace web {

namespace {
constexpr pc::Picoseconds NoTime = std::numeric_limits<pc::Picoseconds>::max();
constexpr uint64_t NoFrame = std::numeric_limits<uint64_t>::max();
}  // namespace

PageLink::PageLink(std::function<void()> suspend, std::optional<uint8_t> host_locks)
    : suspend_(std::move(suspend)), host_locks_(host_locks) {}

void PageLink::RunUntilTime(pc::Picoseconds due) {
  due_ps_ = due;
  due_frame_ = NoFrame;
}

void PageLink::RunUntilFrame(uint64_t number) {
  due_frame_ = number;
  due_ps_ = NoTime;
}

void PageLink::Type(const host::Keystroke& stroke) { typed_.push_back(stroke); }

void PageLink::Stop() { stop_ = true; }

pc::Picoseconds PageLink::machine_time() const {
  return machine_ != nullptr ? machine_->clock.now() : 0;
}

void PageLink::BeforeProgram(pc::Machine& machine, host::RunReport& /*report*/) {
  if (host_locks_) host::StartWithLocks(machine, *host_locks_);
  machine_ = &machine;
  leds_ = machine.keyboard.leds();
}

std::optional<int> PageLink::PendingStop() {
  if (stop_) return 0;
  return std::nullopt;
}

// The retrace has started, so the frame it ends with comes after this moment: if the moment is
// past what the page asked for, the frame on show is the newest due, and the program parks.
void PageLink::OnRetraceStart(uint64_t /*number*/) {
  if (!stop_ && AtGoal()) Suspend();
  if (stop_) throw pc::MachineStopped{0};
  TypeWaitingKeys();
}

void PageLink::OnFrame(const pc::Frame& frame) {
  newest_ = frame;  // a vector copied over one as large keeps its buffer
  if (!stop_ && AtGoal()) Suspend();
}

void PageLink::OnLedsChanged(uint8_t leds, uint64_t /*frame*/) { leds_ = leds; }

bool PageLink::AtGoal() const {
  if (due_frame_ != NoFrame) return newest_.number >= due_frame_;
  return machine_ != nullptr && machine_->clock.now() > due_ps_;
}

// Parks until the page asks for more; a page that asks for nothing new just parks again.
void PageLink::Suspend() {
  do {
    suspend_();
  } while (!stop_ && AtGoal());
}

void PageLink::TypeWaitingKeys() {
  if (machine_ == nullptr) return;
  for (const host::Keystroke& stroke : std::exchange(typed_, {})) host::TypeOn(*machine_, stroke);
}

}  // namespace web
