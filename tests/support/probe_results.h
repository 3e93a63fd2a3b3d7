// What the probe program of the run-time's services must write on any real PC, DOS's or the
// boot floppy's: its RESULTS.TXT read into lines, and each line's values as the emulated PC's
// run-time gives them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/runtime/random.h"

namespace kaax_test {

// The probe's files: DATA.BIN holds 300 bytes i % 251, TEXT.TXT lines ended four ways.
inline std::vector<uint8_t> ProbeDataFile() {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
  return data;
}
inline std::vector<uint8_t> ProbeTextFile() {
  const std::string text =
      "one\r\ntwo\nthree\rfour\x1A"
      "after";
  return std::vector<uint8_t>(text.begin(), text.end());
}

// "name: v v v" lines.
inline std::map<std::string, std::vector<long>> ProbeResults(const std::vector<uint8_t>& bytes) {
  std::map<std::string, std::vector<long>> results;
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream values(line.substr(colon + 1));
    std::vector<long>& out = results[line.substr(0, colon)];
    for (long v; values >> v;) out.push_back(v);
  }
  return results;
}

// Each line the probe writes, checked against the emulated PC's run-time.
inline void ExpectProbeResults(const std::map<std::string, std::vector<long>>& results) {
  // The same generator and time-of-day seed rule as the emulated PC's run-time.
  ASSERT_TRUE(results.count("clock")) << "PROBE wrote no clock line";
  const std::vector<long>& clock = results.at("clock");
  ASSERT_EQ(clock.size(), 4u);
  pc::RandomGenerator generator;
  generator.Seed(pc::RandomGenerator::TimeOfDaySeed(
      static_cast<uint8_t>(clock[0]), static_cast<uint8_t>(clock[1]),
      static_cast<uint8_t>(clock[2]), static_cast<uint8_t>(clock[3])));
  std::vector<long> expected_random;
  constexpr uint16_t Ranges[] = {0, 1, 2, 160, 65535, 4, 100};  // as PROBE draws them
  for (uint16_t n : Ranges) expected_random.push_back(generator.Next(n));

  // Each register came back as the handler left it: the one before it in the record's order.
  const std::vector<long> rotated = {0x2222, 0x3333, 0x4444, 0x5555, 0x6666,
                                     0x7777, 0x8888, 0x9999, 0x1111, 1};

  std::vector<long> console;
  for (char c : std::string("Probe line ")) {
    console.push_back(static_cast<uint8_t>(c));
    console.push_back(0x07);
  }
  console.push_back(0);  // cursor column
  console.push_back(1);  // cursor row: the line break after the line

  const struct {
    const char* name;
    std::vector<long> values;
  } kCases[] = {
      {"console", console},
      {"random", expected_random},
      {"interrupt", rotated},
      {"keys", {1, 0, 1, 0x48, 'a', 0}},  // an extended key gives 0, then its scan code
      {"heap", {0, 16, 0, 32, 1}},        // paragraph blocks; a block of 0 bytes takes no room
      {"blocks",
       {0, 300, 10, 290 % 251, 299 % 251, 1, 2}},  // a short read counts; missing: DOS code 2
      {"text", {0,   3,   'o', 'n', 'e', 9,   't', 'w', 'o', '\n', 't',
                'h', 'r', 'e', 'e', 4,   'f', 'o', 'u', 'r', 1}},
      // The block move: across segments, overlapping upwards (the first byte repeats), a source
      // and a destination that wrap at FFFFh inside their segments, and no bytes.
      {"moves", {1, 2, 3, 4, 0, 1, 1, 1, 1, 11, 12, 13, 1, 2, 3, 0, 0, 0}},
  };
  for (const auto& c : kCases) {
    ASSERT_TRUE(results.count(c.name)) << c.name << " missing from RESULTS.TXT";
    EXPECT_EQ(results.at(c.name), c.values) << c.name;
  }
}

}  // namespace kaax_test
