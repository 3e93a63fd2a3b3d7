// The scroller file kaax.ovr in memory: UTF-8 text to scrambled lines and back, with the
// intro's own line decoder as the one definition of what a byte means under a key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kaaxtool::ovr {

constexpr size_t MaxLineCharacters = 40;      // an entry of the intro's line table
constexpr size_t MaxLines = 199;              // entries 2..200; entry 1 is the credit line
constexpr size_t MaxLineBytes = 255;          // what the intro's line reader takes of a line
constexpr uint32_t DefaultSeed = 0x6B616178;  // "kaax": the same text gives the same file

// Something wrong with an input. `line` counts from 1, 0 for the file as a whole; `column`
// counts characters (text) or bytes (scroller file) from 1, 0 for the line as a whole.
struct Problem {
  size_t line = 0;
  size_t column = 0;
  std::string what;
};
// "line 3, column 7: what", "line 3: what" or just "what".
std::string Describe(const Problem& problem);

// The problems as kaaxtool reports them, one line each: "KIND FILE: line 3: what" (KIND is
// "" or "warning: "), at most twenty, then "KIND FILE: 5 problems more".
std::vector<std::string> ReportLines(std::string_view kind, std::string_view file,
                                     const std::vector<Problem>& problems);

// ---- The alphabet and the keys ------------------------------------------------------------

// Whether the intro decodes some byte to this code page 437 character: the space, printable
// ASCII and the seven German letters.
bool InAlphabet(uint8_t character);
// The alphabet in code order.
std::vector<uint8_t> Alphabet();

// The key bytes the encoder writes: the format's keys, less any that would end a line or the
// file (CR, Ctrl-Z) or vanish after a line end (LF).
std::span<const uint8_t> KeyBytes();

// The bytes that decode to `character` under `key_byte` (as a line's first byte): none is CR
// or Ctrl-Z. Empty for a character outside the alphabet.
std::span<const uint8_t> CodesFor(uint8_t key_byte, uint8_t character);

// ---- Encoding -----------------------------------------------------------------------------

// `key_byte` followed by one code per character of `text` (code page 437), each picked by
// `chooser` among the codes of that character. Every character must be in the alphabet.
std::vector<uint8_t> EncodeLine(uint8_t key_byte, std::span<const uint8_t> text,
                                std::mt19937& chooser);

struct Encoded {
  std::vector<uint8_t> bytes;     // the scroller file, each line ended by CR LF
  std::vector<Problem> problems;  // when not empty, `bytes` is empty
};
// The scroller file for `utf8`: one line per text line (LF or CR LF ends a line; a final line
// end adds none), each under a key other than the line before's. Refused, with every problem
// named: text that is not UTF-8, a character outside the alphabet, a line of more than 40
// characters, more than 199 lines. The intro never shows a scroller file's last line (its text
// band cycles through the lines before it): `show_every_line` adds one more, empty, so that
// every line of the text is shown, which leaves room for 198.
Encoded EncodeText(std::string_view utf8, uint32_t seed = DefaultSeed,
                   bool show_every_line = false);

// ---- Decoding -----------------------------------------------------------------------------

struct Decoded {
  // The lines the intro's table gets from the file, as UTF-8: at most 199, each cut to 40
  // characters. An empty file gives one empty line, as it gives the intro one empty entry.
  std::vector<std::string> lines;
  // All the file holds that the encoder never writes: a key outside the format, a byte that
  // decodes to nothing, a line the intro cuts, lines past the 199th, data after a Ctrl-Z.
  std::vector<Problem> problems;
};
Decoded DecodeFile(std::span<const uint8_t> bytes);

}  // namespace kaaxtool::ovr
