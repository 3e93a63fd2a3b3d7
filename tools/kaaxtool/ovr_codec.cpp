// The scroller file's encoder and decoder on the host. Both go through the intro's DecodeLine,
// so the tool and the intro cannot disagree on what a byte under a key gives.
#include "ovr_codec.h"
#include "counted.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/pc/cp437.h"
#include "scroller/scroller.h"

namespace kaaxtool::ovr {

namespace {

constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t CtrlZ = 0x1A;
constexpr char32_t ByteOrderMark = 0xFEFF;
constexpr size_t MaxProblemsShown = 20;  // a report longer than a screen helps nobody

// Bytes the intro's line reader would take for the end of a line or of the file.
constexpr bool EndsLineOrFile(uint8_t byte) { return byte == CarriageReturn || byte == CtrlZ; }

// What the intro makes of `bytes` as one line of the file.
std::vector<uint8_t> DecodeWithIntro(std::span<const uint8_t> bytes) {
  platform::ShortString<255> line{};
  line.length = static_cast<uint8_t>(std::min(bytes.size(), MaxLineBytes));
  std::copy_n(bytes.begin(), line.length, line.text);
  DecodeLine(line);
  return {line.text, line.text + line.length};
}

// For every key byte and character, the bytes that decode to it, found by asking the decoder.
struct CodeTables {
  std::array<std::array<std::vector<uint8_t>, 256>, 256> codes;
  std::vector<uint8_t> keys;

  CodeTables() {
    for (int key = 0; key < 256; ++key) {
      for (int v = 0; v < 256; ++v) {
        if (EndsLineOrFile(static_cast<uint8_t>(v))) continue;
        const uint8_t pair[] = {static_cast<uint8_t>(key), static_cast<uint8_t>(v)};
        const std::vector<uint8_t> decoded = DecodeWithIntro(pair);
        if (decoded.size() == 1) codes[key][decoded[0]].push_back(static_cast<uint8_t>(v));
      }
    }
    for (int line_key = FirstLineKey; line_key <= LastLineKey; ++line_key) {
      const int key = line_key + KeyBias;
      if (key < 0 || key > 255) continue;
      const auto byte = static_cast<uint8_t>(key);
      if (EndsLineOrFile(byte) || byte == LineFeed) continue;
      keys.push_back(byte);
    }
  }
};

const CodeTables& Tables() {
  static const CodeTables tables;
  return tables;
}

// One UTF-8 character from `text` at `pos`, moving `pos` past it; nullopt for a byte that
// starts no valid sequence (overlong forms and surrogates included), `pos` then unmoved.
std::optional<char32_t> NextCharacter(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  size_t extra;
  char32_t c;
  char32_t smallest;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + extra >= text.size()) return std::nullopt;  // cut short by the line's end
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += extra + 1;
  return c;
}

// How a message shows a character: itself and its code point, or only the code point for the
// invisible ones.
std::string Show(char32_t c, std::string_view utf8) {
  const bool invisible = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == ByteOrderMark;
  const std::string code_point = "U+" + Hex(static_cast<uint32_t>(c), 4);
  if (invisible) return code_point;
  return "'" + std::string(utf8) + "' (" + code_point + ")";
}

// The text's lines: LF ends a line, a CR before it goes with it, a final line end adds none.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string Describe(const Problem& problem) {
  if (problem.line == 0) return problem.what;
  const std::string line = "line " + std::to_string(problem.line);
  if (problem.column == 0) return line + ": " + problem.what;
  return line + ", column " + std::to_string(problem.column) + ": " + problem.what;
}

std::vector<std::string> ReportLines(std::string_view kind, std::string_view file,
                                     const std::vector<Problem>& problems) {
  const std::string start = std::string(kind) + std::string(file) + ": ";
  std::vector<std::string> lines;
  for (size_t i = 0; i < problems.size() && i < MaxProblemsShown; ++i)
    lines.push_back(start + Describe(problems[i]));
  if (problems.size() > MaxProblemsShown)
    lines.push_back(start + Counted(problems.size() - MaxProblemsShown, "problem") + " more");
  return lines;
}

bool InAlphabet(uint8_t character) {
  if (character == ' ') return true;
  if (character >= RunFirst + GlyphOffset && character <= RunLast + GlyphOffset) return true;
  return std::find(std::begin(LetterCodes), std::end(LetterCodes), character) !=
         std::end(LetterCodes);
}

std::vector<uint8_t> Alphabet() {
  std::vector<uint8_t> alphabet;
  for (int c = 0; c < 256; ++c) {
    if (InAlphabet(static_cast<uint8_t>(c))) alphabet.push_back(static_cast<uint8_t>(c));
  }
  return alphabet;
}

std::span<const uint8_t> KeyBytes() { return Tables().keys; }

std::span<const uint8_t> CodesFor(uint8_t key_byte, uint8_t character) {
  return Tables().codes[key_byte][character];
}

std::vector<uint8_t> EncodeLine(uint8_t key_byte, std::span<const uint8_t> text,
                                std::mt19937& chooser) {
  std::vector<uint8_t> line{key_byte};
  for (const uint8_t character : text) {
    const std::span<const uint8_t> codes = CodesFor(key_byte, character);
    if (codes.empty()) {
      throw std::invalid_argument("character " + Hex(character, 2) +
                                  "h has no code under key byte " + Hex(key_byte, 2) + "h");
    }
    line.push_back(codes[chooser() % codes.size()]);
  }
  return line;
}

Encoded EncodeText(std::string_view utf8, uint32_t seed, bool show_every_line) {
  Encoded result;
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  const std::vector<std::string_view> lines = SplitLines(utf8);

  std::vector<std::vector<uint8_t>> texts;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    std::vector<uint8_t> text;
    size_t column = 0;
    for (size_t pos = 0; pos < line.size();) {
      ++column;
      const size_t start = pos;
      const std::optional<char32_t> c = NextCharacter(line, pos);
      if (!c) {
        result.problems.push_back(
            {n + 1, column, "not UTF-8 (byte " + Hex(static_cast<uint8_t>(line[start]), 2) + "h)"});
        break;  // the columns after it would be guesses
      }
      const std::optional<uint8_t> code = pc::UnicodeToCp437(*c);
      if (!code || !InAlphabet(*code)) {
        result.problems.push_back(
            {n + 1, column,
             Show(*c, line.substr(start, pos - start)) +
                 " is not in the scroller's alphabet (space, printable ASCII, "
                 "\u00E4 \u00F6 \u00FC \u00C4 \u00D6 \u00DC \u00DF)"});
        continue;
      }
      text.push_back(*code);
    }
    if (column > MaxLineCharacters) {
      result.problems.push_back({n + 1, 0,
                                 std::to_string(column) + " characters; a line holds at most " +
                                     std::to_string(MaxLineCharacters)});
    }
    texts.push_back(std::move(text));
  }
  const size_t max_lines = show_every_line ? MaxLines - 1 : MaxLines;
  if (lines.size() > max_lines) {
    result.problems.push_back(
        {0, 0,
         std::to_string(lines.size()) + " lines; the scroller file holds at most " +
             std::to_string(max_lines) +
             (show_every_line ? " when every line is shown (the intro never shows the last line "
                                "of its file, so one more, empty, ends it)"
                              : "")});
  }
  if (!result.problems.empty()) return result;
  if (show_every_line) texts.emplace_back();

  const std::span<const uint8_t> keys = KeyBytes();
  std::mt19937 chooser(seed);
  std::optional<size_t> previous;
  for (const std::vector<uint8_t>& text : texts) {
    // A different key from the line before: the same text never repeats its bytes.
    size_t k = chooser() % (previous ? keys.size() - 1 : keys.size());
    if (previous && k >= *previous) ++k;
    previous = k;
    const std::vector<uint8_t> line = EncodeLine(keys[k], text, chooser);
    if (DecodeWithIntro(line) != text) {
      throw std::logic_error("the intro's decoder does not give back an encoded line");
    }
    result.bytes.insert(result.bytes.end(), line.begin(), line.end());
    result.bytes.push_back(CarriageReturn);
    result.bytes.push_back(LineFeed);
  }
  return result;
}

Decoded DecodeFile(std::span<const uint8_t> bytes) {
  Decoded result;
  const std::span<const uint8_t> keys = KeyBytes();
  size_t pos = 0;
  size_t line_number = 0;
  const auto at_end = [&] { return pos >= bytes.size() || bytes[pos] == CtrlZ; };
  // As the intro reads: a line is taken whatever the file holds, then the end is tested.
  do {
    const size_t start = pos;
    while (pos < bytes.size() && !EndsLineOrFile(bytes[pos])) ++pos;
    const std::span<const uint8_t> raw = bytes.subspan(start, pos - start);
    if (pos < bytes.size() && bytes[pos] == CarriageReturn) {
      ++pos;
      if (pos < bytes.size() && bytes[pos] == LineFeed) ++pos;
    }
    ++line_number;
    if (line_number > MaxLines) continue;  // counted for the report, never read by the intro

    if (raw.size() > MaxLineBytes) {
      result.problems.push_back({line_number, 0,
                                 std::to_string(raw.size()) +
                                     " bytes; the intro reads only the first " +
                                     std::to_string(MaxLineBytes)});
    }
    const std::span<const uint8_t> read = raw.first(std::min(raw.size(), MaxLineBytes));
    if (!read.empty()) {
      if (std::find(keys.begin(), keys.end(), read[0]) == keys.end()) {
        result.problems.push_back(
            {line_number, 1, "key byte " + Hex(read[0], 2) + "h is not a key of the format"});
      } else {
        for (size_t i = 1; i < read.size(); ++i) {
          const uint8_t pair[] = {read[0], read[i]};
          if (DecodeWithIntro(pair).empty()) {
            result.problems.push_back(
                {line_number, i + 1, "byte " + Hex(read[i], 2) + "h decodes to no character"});
          }
        }
      }
    }
    std::vector<uint8_t> text = DecodeWithIntro(read);
    if (text.size() > MaxLineCharacters) {
      result.problems.push_back({line_number, 0,
                                 "decodes to " + std::to_string(text.size()) +
                                     " characters; the intro keeps the first " +
                                     std::to_string(MaxLineCharacters)});
      text.resize(MaxLineCharacters);
    }
    result.lines.push_back(
        pc::Cp437ToUtf8({reinterpret_cast<const char*>(text.data()), text.size()}));
  } while (!at_end());

  if (line_number > MaxLines) {
    result.problems.push_back({0, 0,
                               std::to_string(line_number) +
                                   " lines; the intro reads only the first " +
                                   std::to_string(MaxLines)});
  }
  if (pos + 1 < bytes.size()) {  // a Ctrl-Z stopped the reading, and data follows it
    result.problems.push_back({0, 0,
                               "the Ctrl-Z at offset " + std::to_string(pos) +
                                   " ends the file for the intro; the " +
                                   Counted(bytes.size() - pos - 1, "byte") + " after it " +
                                   (bytes.size() - pos - 1 == 1 ? "is" : "are") + " never read"});
  }
  return result;
}

}  // namespace kaaxtool::ovr
