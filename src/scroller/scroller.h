// The scroller's text: the table of lines the text band shows, filled once at start-up from the
// scrambled scroller file kaax.ovr (or the fallback line), and the decoder of that file's lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "scroller/scramble.h"

constexpr int16_t TextLineCapacity = 200;  // entries 1..200
constexpr uint8_t TextLineLength = 40;     // characters per entry

// ---- The line table (text_lines.cpp) ------------------------------------------------------

// Entries 1..LineCount hold the lines; entry 0 is never used, so TextLines[n] is line n.
// Entry 1 is CreditLine; the file's lines follow from entry 2.
extern platform::ShortString<TextLineLength> TextLines[TextLineCapacity + 1];
// The last entry filled: 2..200 when the file was read, 200 with the fallback.
extern int16_t LineCount;

extern const char CreditLine[];    // ours, at most 40 characters
extern const char FallbackLine[];  // entries 4..200 when kaax.ovr cannot be opened

// Fills TextLines and LineCount from kaax.ovr in the current directory: entry 1 the credit
// line, then the decoded file lines, at most 199, each cut to 40 characters. A file that
// cannot be opened is no error: entries 2 and 3 stay empty and 4..200 get the fallback line.
// A read failure after the open ends the program with the run-time error report.
void FillTextLines();

// ---- The line decoder (decode.cpp) --------------------------------------------------------

// The key of the line being decoded: its first character's code - KeyBias. Set by DecodeLine.
extern int16_t LineKey;

// Replaces v by its decoded value under LineKey (see scramble.h). A key whose divisor is 0
// has no values: v becomes 0, which gives no character.
void DecodeValue(int16_t& v);

// Replaces `line` by its decoded text: the first character is the key, each further one gives
// a space, a printable ASCII character, one of the seven German letters, or nothing. A line
// of fewer than two characters, or one whose key has divisor 0, decodes to an empty line.
void DecodeLine(platform::ShortString<255>& line);
