// FillTextLines against small scroller files in the machine's current folder: the entries and
// LineCount the text band then has, for a missing file and the edge cases of the reader.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scroller/scroller.h"
#include "scroller_test_support.h"

namespace kaax_test {
namespace {

struct FileCase {
  std::string what;
  std::string file;  // the bytes of kaax.ovr
  int16_t line_count;
  std::vector<std::string> entries;  // from entry 2; all later entries are empty
};

std::string Entry(int16_t n) { return {TextLines[n].text, TextLines[n].length}; }

std::string Lines(int first, int count, int16_t line_key) {
  std::string file;
  for (int i = first; i < first + count; ++i)
    file += Scrambled("Line " + std::to_string(i), line_key) + CR + LF;
  return file;
}
std::vector<std::string> Texts(int first, int count) {
  std::vector<std::string> texts;
  for (int i = first; i < first + count; ++i) texts.push_back("Line " + std::to_string(i));
  return texts;
}

std::vector<FileCase> FileCases() {
  const std::string one = Scrambled("One", FirstLineKey);
  const std::string two = Scrambled("Two", 100);
  const std::string three = Scrambled("Three", LastLineKey);
  const std::string forty_five(45, 'x');
  const char key = KeyCharacter(FirstLineKey);
  const char nothing = '\0';  // decodes to no character under every key of the format
  // A 300-byte line: 250 bytes of nothing after the key, "abcd" in bytes 252-255, then more.
  const std::string long_line = std::string(1, key) + std::string(250, nothing) +
                                Scrambled("abcd").substr(1) +
                                Scrambled(std::string(45, 'e')).substr(1);
  return {
      {"empty file", "", 2, {""}},
      {"Ctrl-Z first", std::string(1, CtrlZ) + one + CR + LF, 2, {""}},
      {"three lines, final CR LF",
       one + CR + LF + two + CR + LF + three + CR + LF,
       4,
       {"One", "Two", "Three"}},
      {"three lines, no final line end",
       one + CR + LF + two + CR + LF + three,
       4,
       {"One", "Two", "Three"}},
      {"CR alone ends a line", one + CR + two, 3, {"One", "Two"}},
      {"an empty line before the end counts",
       one + CR + LF + CR + LF + three,
       4,
       {"One", "", "Three"}},
      {"a key alone gives an empty entry", std::string(1, key) + CR + LF + two, 3, {"", "Two"}},
      {"Ctrl-Z inside a line ends the file",
       one + CR + LF + Scrambled("ab") + CtrlZ + Scrambled("cd"),
       3,
       {"One", "ab"}},
      {"199 lines fill entries 2..200", Lines(1, 199, 120), 200, Texts(1, 199)},
      {"250 lines: only the first 199 are taken", Lines(1, 250, 90), 200, Texts(1, 199)},
      {"a 300-byte line: only its first 255 bytes are decoded", long_line + CR + LF, 2, {"abcd"}},
      // Under the first key of the format an LF gives the character ")".
      {"a lone LF is decoded like any other byte",
       one + LF + Scrambled("Two").substr(1),
       2,
       {"One)Two"}},
      {"bytes that decode to nothing are dropped",
       std::string{key, CodeOf(key, 'A'), nothing, CodeOf(key, 'B')},
       2,
       {"AB"}},
      {"a decoded line over 40 characters keeps its first 40",
       Scrambled(forty_five),
       2,
       {std::string(40, 'x')}},
      {"a key with divisor 0 decodes to an empty line",
       std::string{KeyCharacter(1), 'a', 'b'} + CR + LF + two,
       3,
       {"", "Two"}},
  };
}

class FillTextLinesTest : public MachineInTemporaryFolder {};

TEST_F(FillTextLinesTest, FillsTheTableFromTheScrollerFile) {
  for (const FileCase& c : FileCases()) {
    SCOPED_TRACE(c.what);
    folder.Write("kaax.ovr", c.file);
    FillTextLines();
    EXPECT_EQ(Entry(1), CreditLine);
    EXPECT_EQ(LineCount, c.line_count);
    for (int16_t n = 2; n <= TextLineCapacity; ++n) {
      const size_t i = static_cast<size_t>(n - 2);
      EXPECT_EQ(Entry(n), i < c.entries.size() ? c.entries[i] : "") << "entry " << n;
    }
  }
}

TEST_F(FillTextLinesTest, WithoutTheFileFillsEntries4To200WithTheFallbackLine) {
  // A table left full by an earlier fill, so that every entry must really be written.
  folder.Write("kaax.ovr", Lines(1, 199, 120));
  FillTextLines();
  std::filesystem::remove(folder.path() / "kaax.ovr");

  FillTextLines();
  EXPECT_EQ(LineCount, 200);
  EXPECT_EQ(Entry(1), CreditLine);
  EXPECT_EQ(Entry(2), "");
  EXPECT_EQ(Entry(3), "");
  for (int16_t n = 4; n <= TextLineCapacity; ++n)
    EXPECT_EQ(Entry(n), "Fuck you, sucker! Dammned Intro-Cracker!") << n;
}

TEST_F(FillTextLinesTest, AFolderOfThatNameIsAFileThatCannotBeOpened) {
  std::filesystem::create_directory(folder.path() / "kaax.ovr");
  FillTextLines();
  EXPECT_EQ(LineCount, 200);
  EXPECT_EQ(Entry(4), FallbackLine);
}

TEST_F(FillTextLinesTest, TheFileIsClosedAfterReading) {
  folder.Write("kaax.ovr", Lines(1, 3, 70));
  // More fills than DOS has handles: a file left open would run out of them.
  for (int i = 0; i < 20; ++i) FillTextLines();
  EXPECT_EQ(LineCount, 4);
  platform::File file;
  EXPECT_EQ(platform::OpenText(file, "kaax.ovr"), platform::IoOk);
  platform::Close(file);
}

}  // namespace
}  // namespace kaax_test
