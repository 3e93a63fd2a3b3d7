// What the fuzz targets share: a private folder that stands in for the emulated PC's current
// directory, a machine that reports into the void, and the one way a target reports a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pc/machine.h"

namespace kaax_fuzz {

// A folder of this process's own, made at the first call and removed when the process ends.
const std::filesystem::path& Folder();

// Writes `bytes` as `name` in Folder(), replacing what was there.
void WriteInput(std::string_view name, std::span<const uint8_t> bytes);

// The file `name` of Folder() as it now stands.
std::vector<uint8_t> ReadBack(std::string_view name);

// A fresh machine's options: the folder as its current directory, console and run-time error
// report discarded (a fuzzer's input ends in error reports by the million).
pc::MachineOptions QuietMachine();

// The layout InitUnchained leaves for the CPU (mode 13h, chain 4 and odd/even off), set up
// without its clearing pass over all display memory: a fresh machine's planes are zero
// already, and the pass would be most of every run.
void SetUnchainedLayout();

// A broken promise of the code under test: says which one on standard error and aborts, which
// libFuzzer records as a crash with the input that caused it.
[[noreturn]] void Finding(std::string_view what);
inline void Expect(bool holds, std::string_view what) {
  if (!holds) Finding(what);
}

}  // namespace kaax_fuzz
