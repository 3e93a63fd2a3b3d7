// The scroller file's encoder and decoder in memory: every character under every key, whole
// texts through the intro's own reader, and every refusal with its line and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ovr_codec.h"
#include "scroller/scroller.h"

namespace kaax_test {
namespace {

using kaaxtool::ovr::Problem;
namespace ovr = kaaxtool::ovr;

// Checks the codec at three levels that build on one another. Single lines go from EncodeLine into
// the intro's DecodeLine, so the encoder is judged by the code that will read its output and not
// by its own decoder. Whole texts go through EncodeText and back through DecodeFile. Tables of bad
// texts and odd files then pin the wording of the problems, compared as the strings that Describe
// makes of them. The random choosers have fixed seeds, so a failure comes back on the next run.
std::string AsString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
// Puts a line end after the last line too, so n lines give n line ends and no lines give the empty
// text.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}
// Comparing the described texts and not the Problem values makes wording, line and column part of
// the check, and a failure prints readable messages. No problems give an empty vector.
std::vector<std::string> Described(const std::vector<Problem>& problems) {
  std::vector<std::string> described;
  for (const Problem& p : problems) described.push_back(ovr::Describe(p));
  return described;
}

// What the intro's reader and decoder make of one encoded line.
std::vector<uint8_t> IntroDecodes(const std::vector<uint8_t>& line) {
  // The length is a single byte, so a line may have at most 255 bytes, key included. DecodeLine
  // works in place: it takes the first byte as the key and leaves the characters without it, so
  // {key, code} comes back as one character.
  platform::ShortString<255> buffer{};
  buffer.length = static_cast<uint8_t>(line.size());
  std::copy(line.begin(), line.end(), buffer.text);
  DecodeLine(buffer);
  return {buffer.text, buffer.text + buffer.length};
}

// The vectors are compared element by element, so the order is fixed as well: 95 characters from
// 20h to 7Eh, then the seven letters by rising code page 437 value, 102 in all.
TEST(OvrAlphabet, IsTheSpacePrintableAsciiAndTheSevenGermanLetters) {
  std::vector<uint8_t> expected;
  for (int c = 0x20; c <= 0x7E; ++c) expected.push_back(static_cast<uint8_t>(c));
  for (const int letter : {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1})
    expected.push_back(static_cast<uint8_t>(letter));
  EXPECT_EQ(ovr::Alphabet(), expected);
}

TEST(OvrEncodeLine, EveryCharacterRoundTripsUnderEveryKeyWithEachOfItsCodes) {
  const std::vector<uint8_t> alphabet = ovr::Alphabet();
  // Both ends of the intro's key range count, hence the + 1. A key added there but not to KeyBytes
  // would stop the test here.
  ASSERT_EQ(ovr::KeyBytes().size(), static_cast<size_t>(LastLineKey - FirstLineKey + 1));
  std::mt19937 chooser(1);
  for (const uint8_t key : ovr::KeyBytes()) {
    SCOPED_TRACE(testing::Message() << "key byte " << int(key));
    // A CR ends a line and a Ctrl-Z ends the file, so neither may be a key or, below, a code. LF
    // is barred as a key only: inside a line a lone LF is read as one more code.
    EXPECT_NE(key, 0x0A);
    EXPECT_NE(key, 0x0D);
    EXPECT_NE(key, 0x1A);
    // The whole alphabet as one line, several times over with other choices of codes.
    for (int round = 0; round < 4; ++round) {
      // The line is 103 bytes, the key and 102 codes, well over the 40 characters a text line may
      // hold. That limit is not applied by DecodeLine, so the whole alphabet comes back.
      EXPECT_EQ(IntroDecodes(ovr::EncodeLine(key, alphabet, chooser)), alphabet);
    }
    // The rounds above test just the codes the chooser happened to pick. This loop takes each code
    // that CodesFor offers and decodes it alone.
    for (const uint8_t c : alphabet) {
      const auto codes = ovr::CodesFor(key, c);
      ASSERT_FALSE(codes.empty()) << "character " << int(c);
      for (const uint8_t code : codes) {
        EXPECT_NE(code, 0x0D);
        EXPECT_NE(code, 0x1A);
        EXPECT_EQ(IntroDecodes({key, code}), std::vector<uint8_t>{c}) << "code " << int(code);
      }
    }
  }
}

TEST(OvrEncodeText, PicksAmongTheCodesOfACharacterAndChangesTheKeyEveryLine) {
  // With the same letter everywhere, differences between the bytes of one line can come only from
  // the choice of codes, and differences between lines from the key or that choice.
  std::vector<std::string> lines(199, std::string(40, 'e'));
  const ovr::Encoded encoded = ovr::EncodeText(Join(lines));
  ASSERT_TRUE(encoded.problems.empty());
  std::set<uint8_t> keys;
  uint8_t previous_key = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    // All lines are equally long, so the start can be calculated. Line index 2 starts at byte 86:
    // key at 86, codes at 87 to 126, CR LF at 127 and 128.
    const size_t start = n * 43;  // key, 40 codes, CR LF
    const uint8_t key = encoded.bytes[start];
    EXPECT_NE(key, previous_key) << "line " << n + 1;
    previous_key = key;
    keys.insert(key);
    // The set folds equal codes into one. Its end, start + 41, is exclusive and leaves out the CR.
    const std::set<uint8_t> codes_of_e(
        encoded.bytes.begin() + static_cast<std::ptrdiff_t>(start + 1),
        encoded.bytes.begin() + static_cast<std::ptrdiff_t>(start + 41));
    // Forty picks among two or more codes all alike would be a chooser that does not choose.
    EXPECT_EQ(codes_of_e.size() > 1, ovr::CodesFor(key, 'e').size() > 1) << "line " << n + 1;
  }
  // Two keys taking turns would pass the comparison with the previous key, but not this one.
  EXPECT_GT(keys.size(), 50u);
  // The exact size also shows that nothing follows the last CR LF, not even a closing Ctrl-Z.
  EXPECT_EQ(encoded.bytes.size(), 199u * 43);
  // The same text and seed give the same file; another seed another.
  EXPECT_EQ(ovr::EncodeText(Join(lines)).bytes, encoded.bytes);
  // The seed given here must differ from the default seed of EncodeText, or both files would be
  // the same.
  EXPECT_NE(ovr::EncodeText(Join(lines), 7).bytes, encoded.bytes);
}

TEST(OvrCodes, MostCharactersHaveSeveralCodesUnderAKey) {
  // So that the encoder's choice really varies what a character looks like in the file.
  size_t several = 0, total = 0;
  for (const uint8_t key : ovr::KeyBytes()) {
    for (const uint8_t c : ovr::Alphabet()) {
      ++total;
      several += ovr::CodesFor(key, c).size() > 1;
    }
  }
  // More than 70 percent, compared in whole numbers to avoid rounding. With 102 characters that is
  // on average at least 72 per key.
  EXPECT_GT(several * 10, total * 7);
}

// The expected lines stand apart from the text because the two need not match byte for byte: line
// ends and a byte-order mark do not come back.
struct RoundTripCase {
  const char* what;
  std::string text;
  std::vector<std::string> lines;  // as decode gives them back
};

// A final line end closes the last line and does not open an empty one, so "a\n\nc\n" is three
// lines and "a\nb" two. The row from H to o has exactly the 40 characters a line may hold, and the
// three ASCII rows together cover all 95 printable characters.
const RoundTripCase kRoundTripCases[] = {
    {"German letters in UTF-8",
     "Grüße aus Köln, Ärger über Öl und Übel\n",
     {"Grüße aus Köln, Ärger über Öl und Übel"}},
    {"empty lines keep their place", "a\n\nc\n", {"a", "", "c"}},
    {"no final line end", "a\nb", {"a", "b"}},
    {"CR LF line ends", "a\r\nb\r\n", {"a", "b"}},
    {"a byte-order mark is dropped", "\xEF\xBB\xBFmit BOM\n", {"mit BOM"}},
    {"40 characters, all the printable ASCII",
     "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFG\n"
     "HIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmno\n"
     "pqrstuvwxyz{|}~ \n",
     {"!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFG", "HIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmno",
      "pqrstuvwxyz{|}~ "}},
    {"spaces only", "    \n", {"    "}},
};

TEST(OvrRoundTrip, DecodeGivesBackWhatEncodeWasGiven) {
  for (const RoundTripCase& c : kRoundTripCases) {
    SCOPED_TRACE(c.what);
    const ovr::Encoded encoded = ovr::EncodeText(c.text);
    // This has to stop the test, because a refused text leaves no bytes and the decoder's result
    // would then say nothing about the round trip.
    ASSERT_EQ(Described(encoded.problems), std::vector<std::string>{});
    const ovr::Decoded decoded = ovr::DecodeFile(encoded.bytes);
    EXPECT_EQ(Described(decoded.problems), std::vector<std::string>{});
    EXPECT_EQ(decoded.lines, c.lines);
  }
}

TEST(OvrRoundTrip, TheMostLinesTheFileHolds) {
  std::vector<std::string> lines;
  // The number in each line makes a lost, doubled or swapped line show up. One line more would be
  // refused.
  for (int i = 1; i <= 199; ++i) lines.push_back("Zeile " + std::to_string(i) + " \u00FC\u00DF");
  const ovr::Encoded encoded = ovr::EncodeText(Join(lines));
  ASSERT_TRUE(encoded.problems.empty());
  const ovr::Decoded decoded = ovr::DecodeFile(encoded.bytes);
  EXPECT_TRUE(decoded.problems.empty());
  EXPECT_EQ(decoded.lines, lines);
}

// Adds no line ends of its own, so the piece must bring its own. It serves for plain text and for
// encoded lines alike.
std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

struct RefusalCase {
  const char* what;
  std::string text;
  std::vector<std::string> problems;
};

// Columns and lengths count characters: 39 x and two umlauts are 43 bytes but 41 characters. A
// broken UTF-8 sequence is reported at its first byte. The overlong case is split into two
// literals because a hex escape takes in all hex digits that follow, and the b would become part
// of it.
const RefusalCase kRefusalCases[] = {
    {"a character outside the alphabet",
     "ok\ncaf\u00E9 au lait\n",
     {"line 2, column 4: '\u00E9' (U+00E9) is not in the scroller's alphabet (space, printable "
      "ASCII, "
      "\u00E4 \u00F6 \u00FC \u00C4 \u00D6 \u00DC \u00DF)"}},
    {"a tab is shown by its code point",
     "a\tb\n",
     {"line 1, column 2: U+0009 is not in the scroller's alphabet (space, printable ASCII, "
      "\u00E4 \u00F6 \u00FC \u00C4 \u00D6 \u00DC \u00DF)"}},
    {"a line of 41 characters",
     std::string(40, 'x') + "\n" + std::string(41, 'y') + "\n",
     {"line 2: 41 characters; a line holds at most 40"}},
    {"41 characters counted as characters, not bytes",
     std::string(39, 'x') + "\u00E4\u00F6\n",
     {"line 1: 41 characters; a line holds at most 40"}},
    {"text that is not UTF-8", "ok\nK\xF6ln\n", {"line 2, column 2: not UTF-8 (byte F6h)"}},
    {"an overlong UTF-8 form",
     "a\xC0\xA0"
     "b\n",
     {"line 1, column 2: not UTF-8 (byte C0h)"}},
    {"a cut UTF-8 sequence at the line end",
     "ab\xC3\n",
     {"line 1, column 3: not UTF-8 (byte C3h)"}},
    {"200 lines", Repeated("a\n", 200), {"200 lines; the scroller file holds at most 199"}},
    {"every problem is named",
     "\u00E9\n" + std::string(41, 'x') + "\n",
     {"line 1, column 1: '\u00E9' (U+00E9) is not in the scroller's alphabet (space, printable "
      "ASCII, "
      "\u00E4 \u00F6 \u00FC \u00C4 \u00D6 \u00DC \u00DF)",
      "line 2: 41 characters; a line holds at most 40"}},
};

TEST(OvrEncodeText, RefusesTextTheIntroCannotShowAndNamesWhere) {
  for (const RefusalCase& c : kRefusalCases) {
    SCOPED_TRACE(c.what);
    const ovr::Encoded encoded = ovr::EncodeText(c.text);
    EXPECT_EQ(Described(encoded.problems), c.problems);
    // One problem anywhere means no bytes at all, so a caller can't write a partly encoded file by
    // mistake.
    EXPECT_TRUE(encoded.bytes.empty());
  }
}

TEST(OvrEncodeText, AnEmptyTextIsAnEmptyFile) {
  const ovr::Encoded encoded = ovr::EncodeText("");
  EXPECT_TRUE(encoded.problems.empty());
  EXPECT_TRUE(encoded.bytes.empty());
  // The intro reads one empty line from it, and so does decode.
  EXPECT_EQ(ovr::DecodeFile(encoded.bytes).lines, std::vector<std::string>{""});
}

// Lines and problems are both expected, because DecodeFile still gives back what the intro would
// read when it reports a problem.
struct DecodeCase {
  const char* what;
  std::string file;
  std::vector<std::string> lines;
  std::vector<std::string> problems;
};

std::vector<DecodeCase> DecodeCases() {
  // Lines under the first key of the format, where an LF decodes to ')'.
  const uint8_t key = ovr::KeyBytes()[0];
  std::mt19937 chooser(3);
  // Gives the key and the codes without a line end, which each case adds itself. An ASCII text of
  // n characters becomes n + 1 bytes.
  const auto line = [&](const std::string& text) {
    return AsString(ovr::EncodeLine(key, std::vector<uint8_t>(text.begin(), text.end()), chooser));
  };
  const std::string hi = line("Hi") + "\r\n";
  // The numbers follow from the key byte. "Hi" with CR LF is 5 bytes, so a Ctrl-Z behind it is at
  // offset 5, and a stray byte after the two codes is in column 4. 255 x make 256 bytes, of which
  // 255 are read: the key and 254 codes, cut to 40 characters. The zero byte is added as a char,
  // since a string literal would end at it. In the lone LF case the second key is cut off, as the
  // line goes on under the first.
  return {
      {"a key outside the format: divisor 0",
       "!" + hi.substr(1),
       {""},
       {"line 1, column 1: key byte 21h is not a key of the format"}},
      {"a byte that decodes to nothing",
       line("Hi") + '\0' + "\r\n",
       {"Hi"},
       {"line 1, column 4: byte 00h decodes to no character"}},
      {"a line over 255 bytes",
       line(std::string(255, 'x')) + "\r\n",
       {std::string(40, 'x')},
       {"line 1: 256 bytes; the intro reads only the first 255",
        "line 1: decodes to 254 characters; the intro keeps the first 40"}},
      {"a line decoding to more than 40 characters",
       line(std::string(45, 'x')) + "\r\n",
       {std::string(40, 'x')},
       {"line 1: decodes to 45 characters; the intro keeps the first 40"}},
      {"more than 199 lines",
       Repeated(hi, 200),
       std::vector<std::string>(199, "Hi"),
       {"200 lines; the intro reads only the first 199"}},
      {"data after a Ctrl-Z",
       hi + "\x1A" + hi,
       {"Hi"},
       {"the Ctrl-Z at offset 5 ends the file for the intro; the 5 bytes after it are never read"}},
      {"a closing Ctrl-Z alone is fine", hi + "\x1A", {"Hi"}, {}},
      {"a lone LF is part of its line",
       line("Hi") + "\n" + line("Hi").substr(1) + "\r\n",
       {"Hi)Hi"},
       {}},
      {"an empty line is fine", hi + "\r\n" + hi, {"Hi", "", "Hi"}, {}},
  };
}

TEST(OvrDecodeFile, ReadsAsTheIntroReadsAndNamesWhatTheEncoderNeverWrites) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes(c.file.begin(), c.file.end());
    const ovr::Decoded decoded = ovr::DecodeFile(bytes);
    EXPECT_EQ(decoded.lines, c.lines);
    // An empty list is a check too: the closing Ctrl-Z, the lone LF and the empty line must not be
    // reported.
    EXPECT_EQ(Described(decoded.problems), c.problems);
  }
}

}  // namespace
}  // namespace kaax_test
