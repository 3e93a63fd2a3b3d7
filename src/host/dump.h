// kaax --dump PASSES:FILE: the display dump that KAAXCHK.COM writes on a real PC, taken at the
// same points of the same program on the emulated PC, so the two files compare byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/output_file.h"

#include "host/options.h"
#include "host/run.h"
#include "platform/dump_layout.h"

namespace host {

// Counts the program's key tests; at the one after pass PASSES it writes the display part of
// the dump (dump_layout.h) and presses Space, and at the run's end it appends the text screen.
// A file that cannot be written stops the run at once: the run exists for its dump. The file
// takes its place whole when the text is appended (files::OutputFile), or not at all.
class Dump : public RunComponent {
 public:
  explicit Dump(DumpRequest request) : request_(std::move(request)) {}

  void BeforeProgram(pc::Machine& machine, RunReport& report) override;
  void AtEnd(pc::Machine& machine, RunReport& report) override;
  void OnFailure() override;

 private:
  void OnKeyTest(pc::Machine& machine);
  void TakeDisplay(pc::Machine& machine);
  void TakeText(pc::Machine& machine);
  void Append(const uint8_t* bytes, size_t count);

  DumpRequest request_;
  uint32_t key_tests_ = 0;
  bool display_taken_ = false;
  std::optional<std::string> failure_;
  files::OutputFile file_;
};

}  // namespace host
