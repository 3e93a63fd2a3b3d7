// The encoder's files as the intro itself reads them: kaax.ovr written by EncodeText, read by
// FillTextLines through the machine's DOS text files, gives back every line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "ovr_codec.h"
#include "platform/pc/cp437.h"
#include "scroller/scroller.h"
#include "test_files.h"

namespace kaax_test {
namespace {

namespace fs = std::filesystem;

// This sits in a base class of its own so that the folder is made before the machine that starts
// in it. In is static because it is called while the fixture's bases are still being built, and it
// sets the machine's current directory, which is where a bare file name such as kaax.ovr is looked
// up.
struct ScrollerFolder : TemporaryFolder {
  static pc::MachineOptions In(const fs::path& folder) {
    pc::MachineOptions options;
    options.current_directory = folder;
    return options;
  }
};

// The order of the bases matters. C++ builds them left to right, so path() is ready when the
// options for MachineTest are made, and destroys them in reverse, so the folder outlives the
// machine.
class IntroReadsEncodedFile : public ScrollerFolder, public MachineTest {
 protected:
  IntroReadsEncodedFile() : MachineTest(In(path())) {}
};

// Entries are numbered from 2 here because entry 1 holds the intro's own credit line: lines[0] is
// expected in entry 2 and lines[198] in entry 200.
TEST_F(IntroReadsEncodedFile, EveryLineOfTheTextLandsInItsEntry) {
  // The whole alphabet over 199 lines of every length from 0 to 40, under the keys the
  // encoder picks for them.
  const std::vector<uint8_t> alphabet = kaaxtool::ovr::Alphabet();
  std::vector<std::string> lines;
  std::string text;
  size_t next = 0;
  for (size_t n = 0; n < 199; ++n) {
    std::string line;
    // The length starts again at 0 after every 41 lines, while next runs on from line to line. The
    // 199 lines take 3875 characters in all, so the alphabet is gone through in order many times
    // and its characters fall in different columns.
    for (size_t i = 0; i < n % 41; ++i)
      line += static_cast<char>(alphabet[next++ % alphabet.size()]);
    lines.push_back(line);
    // The expected line stays in code page 437, as the intro holds it, while EncodeText is given
    // the same line as UTF-8.
    text += pc::Cp437ToUtf8(line) + "\n";
  }
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const kaaxtool::ovr::Encoded encoded = kaaxtool::ovr::EncodeText(text, seed);
    ASSERT_TRUE(encoded.problems.empty());
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before FillTextLines opens it.
    std::ofstream(path() / "kaax.ovr", std::ios::binary)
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

// The text band cycles through entries 1 .. LineCount - 1: the entries the show shows.
std::vector<std::string> ShownEntries() {
  std::vector<std::string> shown;
  // The upper bound is exclusive, as in the show. Three lines encoded plainly give a LineCount of
  // 4, so entries 1 to 3 are shown: the credit and the first two lines.
  for (int16_t n = 1; n < LineCount; ++n)
    shown.emplace_back(TextLines[n].text, TextLines[n].length);
  return shown;
}

TEST_F(IntroReadsEncodedFile, EveryLineShownPutsTheTextsLastLineAmongTheShownEntries) {
  struct Case {
    std::vector<std::string> lines;
    bool show_every_line;
  };
  std::vector<std::string> longest;
  // 198 lines are the most that fit with show_every_line, as the test below this one checks.
  for (size_t n = 0; n < 198; ++n) longest.push_back("line " + std::to_string(n + 1));
  const Case cases[] = {
      {{"only line"}, true},
      {{"first", "", "third"}, true},
      {longest, true},
      // Without it the last line lands in the entry the show never reaches.
      {{"first", "second", "never seen"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    std::string text;
    for (const std::string& line : c.lines) text += line + "\n";
    const kaaxtool::ovr::Encoded encoded =
        kaaxtool::ovr::EncodeText(text, kaaxtool::ovr::DefaultSeed, c.show_every_line);
    ASSERT_TRUE(encoded.problems.empty());
    std::ofstream(path() / "kaax.ovr", std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded.bytes.data()),
               static_cast<std::streamsize>(encoded.bytes.size()));

    FillTextLines();
    std::vector<std::string> expected{CreditLine};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    // The credit line always leads. Without the flag the text's last line is loaded but not shown,
    // so it is dropped from the expectation.
    if (!c.show_every_line) expected.pop_back();
    EXPECT_EQ(ShownEntries(), expected);
  }
}

// The closing empty line takes one of the 199 places. The same 199 lines are therefore accepted
// without the flag and refused with it, and a refusal gives one problem and no bytes.
TEST(EveryLineShown, LeavesRoomForOneLineFewer) {
  std::string text;
  for (int n = 0; n < 199; ++n) text += "x\n";
  EXPECT_TRUE(kaaxtool::ovr::EncodeText(text, 1, false).problems.empty());
  const kaaxtool::ovr::Encoded refused = kaaxtool::ovr::EncodeText(text, 1, true);
  ASSERT_EQ(refused.problems.size(), 1u);
  EXPECT_NE(refused.problems[0].what.find("at most 198 when every line is shown"),
            std::string::npos)
      << refused.problems[0].what;
  EXPECT_TRUE(refused.bytes.empty());
}

}  // namespace
}  // namespace kaax_test
