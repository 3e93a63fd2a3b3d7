// The emulated PC's mode sets held to a real video BIOS's: the probe's MODES.TXT from DOSBox or
// QEMU against the same reading of the emulated PC, register by register, with every known
// difference named and explained where the BIOS is compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "../dosbox/programs/mode_registers.h"
#include "platform/pc/machine.h"
#include "probe_results.h"

namespace kaax_test {

using ModeResults = std::map<std::string, std::vector<long>>;

// The probe's reading of the mode sets, done in-process on a fresh emulated PC.
inline ModeResults EmulatedModeResults() {
  pc::Machine machine;
  pc::ContractBinding binding(machine);
  static real_pc::TextBuffer<8192> out;
  out.length = 0;
  mode_registers::AppendModeSets(out);
  return ProbeResults(std::vector<uint8_t>(out.text, out.text + out.length));
}

// Values where the BIOS compared and the emulated PC are known to differ: the results line
// ("03 sequencer"), the places from `first` to `last` in it, and who is right and why.
struct KnownDifference {
  const char* line;
  size_t first, last;
  const char* why;
};

inline std::string ValueName(const std::string& line, size_t index) {
  std::ostringstream name;
  name << line << "[" << std::hex << std::uppercase << index << "h]";
  return name.str();
}

// Every value of every line the same, but in the known differences, each of which must still
// hold a difference: a row nothing differs in any more is to be removed. Returns the number of
// values compared and the number that differ.
struct ModeComparison {
  size_t compared = 0, differing = 0;
};

inline ModeComparison ExpectSameModeRegisters(const ModeResults& bios, const char* bios_name,
                                              std::span<const KnownDifference> known) {
  const ModeResults ours = EmulatedModeResults();
  ModeComparison comparison;
  std::vector<size_t> differences_in(known.size(), 0);
  EXPECT_EQ(bios.size(), ours.size()) << bios_name << " wrote other lines than the emulated PC";
  for (const auto& [line, values] : ours) {
    SCOPED_TRACE(line);
    const auto theirs = bios.find(line);
    if (theirs == bios.end()) {
      ADD_FAILURE() << bios_name << " wrote no \"" << line << "\" line";
      continue;
    }
    EXPECT_EQ(theirs->second.size(), values.size());
    for (size_t i = 0; i < values.size() && i < theirs->second.size(); ++i) {
      ++comparison.compared;
      if (theirs->second[i] == values[i]) continue;
      ++comparison.differing;
      bool known_difference = false;
      for (size_t k = 0; k < known.size(); ++k) {
        if (line == known[k].line && i >= known[k].first && i <= known[k].last) {
          known_difference = true;
          ++differences_in[k];
        }
      }
      EXPECT_TRUE(known_difference) << ValueName(line, i) << ": " << bios_name << " "
                                    << theirs->second[i] << ", the emulated PC " << values[i];
    }
  }
  for (size_t k = 0; k < known.size(); ++k) {
    EXPECT_GT(differences_in[k], 0u)
        << ValueName(known[k].line, known[k].first) << " is now the same on " << bios_name
        << ": the known difference is gone";
  }
  return comparison;
}

}  // namespace kaax_test
