// kaax --dump PASSES:FILE and --pass-sums FILE: the display dump and the pass sums that
// KAAXCHK.COM writes on a real PC, taken at the same points of the same program on the emulated
// PC, so the files compare byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files/output_file.h"
#include "host/options.h"
#include "host/run.h"
#include "platform/dump_layout.h"

namespace host {

// Counts the program's key tests; at the one after pass PASSES it writes the display part of
// the dump (dump_layout.h) and presses Space, and at the run's end it appends the text screen.
// With a sums file, it writes a line of pass sums at every key test from the frame loop's first
// up to the dump's, before the dump. A file that cannot be written stops the run at once: the
// run exists for its files.
class Dump : public RunComponent {
 public:
  Dump(DumpRequest request, std::optional<std::filesystem::path> sums)
      : request_(std::move(request)), sums_(std::move(sums)) {}

  void BeforeProgram(pc::Machine& machine, RunReport& report) override;
  void AtEnd(pc::Machine& machine, RunReport& report) override;
  void OnFailure() override;

 private:
  void OnKeyTest(pc::Machine& machine);
  void TakeDisplay(pc::Machine& machine);
  void TakeSums(pc::Machine& machine, uint32_t passes);
  void TakeText(pc::Machine& machine);
  void Append(const uint8_t* bytes, size_t count);

  DumpRequest request_;
  std::optional<std::filesystem::path> sums_;
  uint32_t key_tests_ = 0;
  bool display_taken_ = false;
  std::optional<std::string> failure_;
  files::OutputFile file_;  // takes its place whole when the text is appended, or not at all
  files::OutputFile sums_file_;
};

}  // namespace host
