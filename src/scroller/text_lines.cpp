// The text line table: the credit line, the lines of the scroller file kaax.ovr read and
// decoded once at start-up, and the fallback line for a missing file.
#include "scroller/scroller.h"

platform::ShortString<TextLineLength> TextLines[TextLineCapacity + 1];
int16_t LineCount = 0;

const char CreditLine[] = "KAAX intro by MARVOKS, rebuilt in C++20";
const char FallbackLine[] = "Fuck you, sucker! Dammned Intro-Cracker!";

namespace {

const char ScrollerFileName[] = "kaax.ovr";
constexpr int16_t FirstFallbackEntry = 4;  // entries 2 and 3 stay empty without the file
constexpr int16_t LastFileEntry = 200;     // at most 199 file lines, entries 2..200

// Stores `length` characters of `text` into `entry`, keeping the first 40 as a short string
// of that capacity does.
void Store(platform::ShortString<TextLineLength>& entry, const char* text, uint8_t length) {
  if (length > TextLineLength) length = TextLineLength;
  for (uint8_t i = 0; i < length; ++i) entry.text[i] = text[i];
  entry.length = length;
}

uint8_t LengthOf(const char* text) {
  uint8_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

void FillTextLines() {
  for (int16_t i = 0; i <= TextLineCapacity; ++i) TextLines[i].length = 0;
  Store(TextLines[1], CreditLine, LengthOf(CreditLine));

  platform::File file;
  if (platform::OpenText(file, ScrollerFileName) != platform::IoOk) {
    for (int16_t i = FirstFallbackEntry; i <= TextLineCapacity; ++i) {
      Store(TextLines[i], FallbackLine, LengthOf(FallbackLine));
    }
    LineCount = TextLineCapacity;
    return;
  }

  // One line is read whatever the file holds, so an empty file still gives an empty entry 2.
  platform::ShortString<255> line;
  LineCount = 1;
  bool atEnd;
  do {
    LineCount = static_cast<int16_t>(LineCount + 1);
    platform::ReadLine(file, line);
    platform::OwnWork(platform::Work::TextLines, 1);
    platform::OwnWork(platform::Work::TextValues, line.length == 0 ? 0u : line.length - 1u);
    DecodeLine(line);
    Store(TextLines[LineCount], line.text, line.length);
    atEnd = platform::EndOfFile(file);
  } while (!atEnd && LineCount < LastFileEntry);
  platform::Close(file);
}
