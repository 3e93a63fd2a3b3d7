// Any bytes as kaax.ovr, read into the text line table the way the start-up reads it, on a
// fresh emulated PC. Checks the table's promises: a line count in range, the credit line first,
// no entry longer than 40 characters and none holding a character outside the alphabet.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "scroller/scroller.h"

namespace {

constexpr int16_t FirstFileEntry = 2;

bool InAlphabet(uint8_t c) {
  if (c == ' ' || (c >= RunFirst + GlyphOffset && c <= RunLast + GlyphOffset)) return true;
  for (uint8_t letter : LetterCodes) {
    if (c == letter) return true;
  }
  return false;
}

bool filled = false;

void FillTheTable() {
  filled = false;
  FillTextLines();
  filled = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kaax_fuzz::WriteInput("kaax.ovr", std::span<const uint8_t>(data, size));
  pc::Machine machine(kaax_fuzz::QuietMachine());
  const int exit_code = pc::RunProgram(machine, FillTheTable);

  kaax_fuzz::Expect(exit_code == 0 && filled, "reading the scroller file did not come back");
  kaax_fuzz::Expect(LineCount >= FirstFileEntry && LineCount <= TextLineCapacity,
                    "LineCount out of range");
  const auto& credit = TextLines[1];
  for (uint8_t i = 0; i < credit.length; ++i) {
    kaax_fuzz::Expect(credit.text[i] == CreditLine[i], "entry 1 is not the credit line");
  }
  for (int16_t entry = FirstFileEntry; entry <= TextLineCapacity; ++entry) {
    const auto& line = TextLines[entry];
    kaax_fuzz::Expect(line.length <= TextLineLength, "an entry longer than 40 characters");
    kaax_fuzz::Expect(entry <= LineCount || line.length == 0, "an entry past LineCount holds text");
    for (uint8_t i = 0; i < line.length; ++i) {
      kaax_fuzz::Expect(InAlphabet(static_cast<uint8_t>(line.text[i])),
                        "an entry holds a character outside the alphabet");
    }
  }
  return 0;
}
