// The pass timing: the key tests and status reads of the frame loop counted as the DOS build's
// check variant counts them on a real PC, with the retrace number in place of its timer.
#include "host/pass_timing.h"

#include <fmt/format.h>

#include <cstring>
#include <ostream>

#include "files/output_file.h"
#include "platform/dump_layout.h"
#include "platform/pc/cpu_costs.h"

namespace host {

namespace {
// Counts the frame loop's passes and the retraces they let go by, with text-change passes kept
// apart from the rest. The observers set in BeforeProgram feed it: status reads show which
// retraces the program saw, and a key test closes one pass and starts the next. The pass_ fields
// gather the current pass until OnKeyTest books and clears them; AtEnd reports the totals.
constexpr uint8_t VerticalRetrace = 0x08;

std::string Line(const char* what, const PassCount& count) {
  return fmt::format("{}passes {} missed {} retraces {}\r\n", what, count.passes, count.missed,
                     count.retraces);
}
}  // namespace

void PassTiming::BeforeProgram(pc::Machine& machine, RunReport& /*report*/) {
  machine.dos.AddKeyTestObserver([this, &machine] { OnKeyTest(machine); });
  // The program says which passes change the text; a program that never does (the tests'
  // own) has steady passes only.
  machine.dos.SetTextChangePassObserver([this] { pass_is_text_change_ = true; });
  machine.status_read_observer = [this, &machine](uint8_t status) {
    OnStatusRead(status, machine.vga.retrace_count());
  };
}

// Moves the mark on each call, so it must be called exactly once per key test.
uint64_t PassTiming::WorkSinceLastKeyTest(const pc::Machine& machine) {
  const uint64_t mark = machine.cpu.work_quarters();
  const uint64_t work = mark - work_mark_;
  work_mark_ = mark;
  return work / pc::cpu_costs::Quarters;
}

void PassTiming::OnKeyTest(const pc::Machine& machine) {
  const uint64_t work = WorkSinceLastKeyTest(machine);
  ++key_tests_;
  // This key test only opens the loop and books no pass; the next one books the first.
  if (key_tests_ == dump_layout::KeyTestsBeforeFrameLoop + 1) {
    in_frame_loop_ = true;
    have_retrace_ = false;  // the preparation's last wait is no measure for the first pass
  } else if (in_frame_loop_) {
    const bool text_change = pass_is_text_change_;
    PassCount& count = text_change ? text_changes_ : elsewhere_;
    if (!text_change) ordinary_work_ = work;
    // Keeps the first four text changes, slots 0 to 3, while ordinary_work_ is overwritten and so
    // ends as the last ordinary pass.
    if (text_change && change_passes_seen_ < 4) first_change_work_[change_passes_seen_++] = work;
    ++count.passes;
    if (pass_missed_) ++count.missed;
    count.retraces += pass_unseen_;
  }
  // Cleared on key tests before the loop too, so nothing from the preparation counts toward the
  // first pass.
  pass_is_text_change_ = false;
  pass_missed_ = false;
  pass_unseen_ = 0;
}

void PassTiming::OnStatusRead(uint8_t status, uint64_t retrace) {
  const bool in_retrace = (status & VerticalRetrace) != 0;
  // The program polls many times within one retrace; only the first read that finds the bit newly
  // set counts.
  if (in_retrace && !last_read_in_retrace_ && in_frame_loop_) {
    // From retrace 100 to 103 the difference is 3, so 101 and 102 went unseen and pass_unseen_
    // grows by 2.
    if (have_retrace_ && retrace - last_retrace_ >= 2) {
      pass_missed_ = true;
      pass_unseen_ += static_cast<uint32_t>(retrace - last_retrace_ - 1);
    }
    last_retrace_ = retrace;
    have_retrace_ = true;
  }
  // Kept up outside the loop as well, so a retrace already under way when the loop starts is not
  // taken for a new one.
  last_read_in_retrace_ = in_retrace;
}

std::string PassTiming::Text() const {
  const PassCount all{text_changes_.passes + elsewhere_.passes,
                      text_changes_.missed + elsewhere_.missed,
                      text_changes_.retraces + elsewhere_.retraces};
  return Line("", all) + Line("text changes: ", text_changes_) + Line("elsewhere: ", elsewhere_);
}

void PassTiming::AtEnd(pc::Machine& machine, RunReport& report) {
  machine.status_read_observer = nullptr;
  machine.dos.SetTextChangePassObserver({});
  const std::string text = Text();
  err_ << fmt::format(
      "kaax: timing at {}: text changes {} passes, {} missed, {} retraces; elsewhere {} passes, "
      "{} missed, {} retraces; instructions of the work of the first text changes' passes {}, "
      "{}, {} and {}, of the last other pass {}\n",
      machine.cpu.charges() ? fmt::format("cycles {}", machine.cpu.cycles_per_ms())
                            : std::string("no CPU time"),
      text_changes_.passes, text_changes_.missed, text_changes_.retraces, elsewhere_.passes,
      elsewhere_.missed, elsewhere_.retraces, first_change_work_[0], first_change_work_[1],
      first_change_work_[2], first_change_work_[3], ordinary_work_);
  // The summary line is already out by now, so a failed write does not lose the counts.
  if (const int error =
          files::WriteFile(file_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
    report.Fail(fmt::format("no timing: {}", files::WriteFailure(file_, error)));
  }
}

}  // namespace host
