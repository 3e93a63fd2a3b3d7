// What the comparisons with a second machine share (DOSBox's, QEMU's): the pass counts they
// dump at, where a byte of a dump lies in a reader's words, and the lines of a pass sums file.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dump_layout.h"

namespace kaax_test {

constexpr uint32_t ComparisonSeed = 1994;

struct PassCase {
  uint32_t passes;
  const char* moment;
};
inline const PassCase kPassCases[] = {
    {0, "the picture just slid in, the bobs placed"},
    {20, "a text change half done: the shown page has the new line"},
    {21, "the first text change done on both pages"},
    {300, "a few hundred passes: bobs reflected, lights chasing"},
};
// Two thousand passes, each checked by its sums: eleven text changes, the bobs' bounces on both
// pages and the light chase.
constexpr uint32_t SumsPasses = 2000;

inline void PrintTo(const PassCase& pass, std::ostream* out) {
  *out << pass.passes << " passes: " << pass.moment;
}

// Where a byte of the dump lies, in words a reader of the display memory map knows.
inline std::string DescribeDumpOffset(size_t offset) {
  if (offset < 4 * dump_layout::PlaneBytes) {
    const size_t plane = offset / dump_layout::PlaneBytes;
    const size_t byte = offset % dump_layout::PlaneBytes;
    const size_t page = byte / 16384;
    const size_t row = byte % 16384 / 80;
    const size_t x = byte % 16384 % 80 * 4 + plane;
    return fmt::format("plane {} offset {:04X}h (page {}, pixel {},{})", plane, byte, page, x, row);
  }
  offset -= 4 * dump_layout::PlaneBytes;
  constexpr const char* Components[3] = {"red", "green", "blue"};
  if (offset < dump_layout::DacBytes)
    return fmt::format("DAC entry {} {}", offset / 3, Components[offset % 3]);
  offset -= dump_layout::DacBytes;
  if (offset < dump_layout::StartAddressBytes)
    return offset == 0 ? "start address high" : "start address low";
  offset -= dump_layout::StartAddressBytes;
  return fmt::format("text buffer offset {:04X}h (row {}, column {}, {})", offset, offset / 160,
                     offset % 160 / 2, offset % 2 == 0 ? "character" : "attribute");
}

// Where the dump of machine `other` first differs from the emulated PC's, in a reader's words;
// empty when they are byte-identical.
inline std::string FirstDumpDifference(const char* other, const std::vector<uint8_t>& theirs,
                                       const std::vector<uint8_t>& emulated) {
  if (theirs.size() != emulated.size())
    return fmt::format("{}'s dump has {} bytes, the emulated PC's {}", other, theirs.size(),
                       emulated.size());
  for (size_t i = 0; i < theirs.size(); ++i) {
    if (theirs[i] != emulated[i])
      return fmt::format("first difference at {}: {} {}, emulated PC {}", DescribeDumpOffset(i),
                         other, theirs[i], emulated[i]);
  }
  return {};
}

// The lines of a pass sums file's bytes, without their CR LF: line n is the display after n
// passes.
inline std::vector<std::string> SumsLines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (const uint8_t byte : bytes) {
    if (byte == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(byte));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace kaax_test
