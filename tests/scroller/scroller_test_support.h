// Scroller files for the tests: lines scrambled by asking the intro's own decoder which byte
// gives each character, and a machine whose current folder is a fresh temporary one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "machine_fixture.h"
#include "scroller/scroller.h"
#include "test_files.h"

namespace kaax_test {

constexpr char CR = '\x0D';
constexpr char LF = '\x0A';
constexpr char CtrlZ = '\x1A';

// The key character of a line under `line_key`.
inline char KeyCharacter(int16_t line_key) { return static_cast<char>(line_key + KeyBias); }

// What the intro makes of `bytes` as one line of the file.
inline std::string Decoded(std::string_view bytes) {
  platform::ShortString<255> line{};
  line.length = static_cast<uint8_t>(bytes.size());
  bytes.copy(line.text, bytes.size());
  DecodeLine(line);
  return {line.text, line.length};
}

// The first byte other than CR and Ctrl-Z that decodes to `c` under the key character; the
// test fails when there is none.
inline char CodeOf(char key, char c) {
  for (int v = 0; v < 256; ++v) {
    const char b = static_cast<char>(v);
    if (b == CR || b == CtrlZ) continue;
    if (Decoded(std::string{key, b}) == std::string(1, c)) return b;
  }
  ADD_FAILURE() << "no byte gives character " << int(static_cast<uint8_t>(c));
  return 0;
}

// One line of a scroller file (without its line end): the key character, then a code for each
// character of `text` (code page 437).
inline std::string Scrambled(std::string_view text, int16_t line_key = FirstLineKey) {
  const char key = KeyCharacter(line_key);
  std::string line(1, key);
  for (const char c : text) line += CodeOf(key, c);
  return line;
}

struct WithTemporaryFolder {
  TemporaryFolder folder;
};

// A machine that runs in a fresh temporary folder: the intro's current directory.
class MachineInTemporaryFolder : public WithTemporaryFolder, public MachineTest {
 protected:
  MachineInTemporaryFolder() : MachineTest(OptionsIn(folder.path())) {}

 private:
  static pc::MachineOptions OptionsIn(const std::filesystem::path& path) {
    pc::MachineOptions options;
    options.current_directory = path;
    return options;
  }
};

}  // namespace kaax_test
