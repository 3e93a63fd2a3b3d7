// kaax --timing FILE: the frame loop's passes, those that missed a retrace and the retraces they
// let go by unseen, for the text changes and the other passes, as KAAXTIME.TXT has them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/run.h"

namespace host {

// One kind of pass: how many, how many saw a retrace start more than a frame after the one
// before, and the retraces between those that the program never saw.
struct PassCount {
  uint32_t passes = 0;
  uint32_t missed = 0;
  uint32_t retraces = 0;
};

// The passes are the key tests of the frame loop; a retrace start is the first status read
// with the retrace bit set after one without it. A pass belongs to a text change when the
// program says so during it. The three lines "passes N missed M retraces R",
// "text changes: ..." and "elsewhere: ..." go to FILE at the end, and to `err` as one line.
class PassTiming : public RunComponent {
 public:
  PassTiming(std::filesystem::path file, std::ostream& err) : file_(std::move(file)), err_(err) {}

  void BeforeProgram(pc::Machine& machine, RunReport& report) override;
  void AtEnd(pc::Machine& machine, RunReport& report) override;

  const PassCount& text_changes() const { return text_changes_; }
  const PassCount& elsewhere() const { return elsewhere_; }
  // KAAXTIME.TXT's three lines, CR LF ended as the DOS build writes them.
  std::string Text() const;

 private:
  void OnKeyTest(const pc::Machine& machine);
  void OnStatusRead(uint8_t status, uint64_t retrace);

  // The instructions of each pass's own work, its waits' turns left out (pc::CpuTime), for the
  // first two text changes' passes and the last other pass.
  uint64_t WorkSinceLastKeyTest(const pc::Machine& machine);

  std::filesystem::path file_;
  uint64_t work_mark_ = 0;
  uint64_t first_change_work_[4] = {0, 0, 0, 0};
  uint32_t change_passes_seen_ = 0;
  uint64_t ordinary_work_ = 0;
  std::ostream& err_;
  uint32_t key_tests_ = 0;
  bool in_frame_loop_ = false;
  bool last_read_in_retrace_ = false;
  bool have_retrace_ = false;
  uint64_t last_retrace_ = 0;
  bool pass_missed_ = false;
  uint32_t pass_unseen_ = 0;
  bool pass_is_text_change_ = false;
  PassCount text_changes_;
  PassCount elsewhere_;
};

}  // namespace host
