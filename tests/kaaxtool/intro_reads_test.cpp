// The encoder's files as the intro itself reads them: kaax.ovr written by EncodeText, read by
// FillTextLines through the machine's DOS text files, gives back every line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "ovr_codec.h"
#include "platform/pc/cp437.h"
#include "scroller/scroller.h"

namespace kaax_test {
namespace {

namespace fs = std::filesystem;

struct ScrollerFolder {
  ScrollerFolder() {
    std::string pattern = (fs::temp_directory_path() / "kaaxtool-intro-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path = pattern;
  }
  ~ScrollerFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  static pc::MachineOptions In(const fs::path& folder) {
    pc::MachineOptions options;
    options.current_directory = folder;
    return options;
  }
  fs::path path;
};

class IntroReadsEncodedFile : public ScrollerFolder, public MachineTest {
 protected:
  IntroReadsEncodedFile() : MachineTest(In(path)) {}
};

TEST_F(IntroReadsEncodedFile, EveryLineOfTheTextLandsInItsEntry) {
  // The whole alphabet over 199 lines of every length from 0 to 40, under the keys the
  // encoder picks for them.
  const std::vector<uint8_t> alphabet = kaaxtool::ovr::Alphabet();
  std::vector<std::string> lines;
  std::string text;
  size_t next = 0;
  for (size_t n = 0; n < 199; ++n) {
    std::string line;
    for (size_t i = 0; i < n % 41; ++i)
      line += static_cast<char>(alphabet[next++ % alphabet.size()]);
    lines.push_back(line);
    text += pc::Cp437ToUtf8(line) + "\n";
  }
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const kaaxtool::ovr::Encoded encoded = kaaxtool::ovr::EncodeText(text, seed);
    ASSERT_TRUE(encoded.problems.empty());
    std::ofstream(path / "kaax.ovr", std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded.bytes.data()),
               static_cast<std::streamsize>(encoded.bytes.size()));

    FillTextLines();
    ASSERT_EQ(LineCount, 200);
    for (int16_t n = 2; n <= 200; ++n) {
      EXPECT_EQ(std::string(TextLines[n].text, TextLines[n].length),
                lines[static_cast<size_t>(n - 2)])
          << "entry " << n;
    }
  }
}

}  // namespace
}  // namespace kaax_test
