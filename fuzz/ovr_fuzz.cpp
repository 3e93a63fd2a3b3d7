// Any bytes as a scroller file for kaaxtool's decoder, which must agree with the intro: the
// lines kaaxtool reports are, one for one, the entries the intro's start-up fills on a fresh
// emulated PC from the same bytes as kaax.ovr.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "ovr_codec.h"
#include "platform/pc/cp437.h"
#include "scroller/scroller.h"

namespace {

constexpr int16_t FirstFileEntry = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const kaaxtool::ovr::Decoded decoded = kaaxtool::ovr::DecodeFile(bytes);
  kaax_fuzz::Expect(!decoded.lines.empty() && decoded.lines.size() <= kaaxtool::ovr::MaxLines,
                    "kaaxtool decoded no lines, or more than the table takes");
  for (const kaaxtool::ovr::Problem& problem : decoded.problems) {
    kaax_fuzz::Expect(!kaaxtool::ovr::Describe(problem).empty(), "a problem without words");
  }

  kaax_fuzz::WriteInput("kaax.ovr", bytes);
  pc::Machine machine(kaax_fuzz::QuietMachine());
  kaax_fuzz::Expect(pc::RunProgram(machine, FillTextLines) == 0,
                    "the intro did not come back from the file");
  kaax_fuzz::Expect(static_cast<size_t>(LineCount - 1) == decoded.lines.size(),
                    "kaaxtool and the intro disagree on the number of lines");
  for (size_t i = 0; i < decoded.lines.size(); ++i) {
    const auto& entry = TextLines[FirstFileEntry + i];
    const std::string shown = pc::Cp437ToUtf8(std::string_view(entry.text, entry.length));
    if (shown != decoded.lines[i]) {
      kaax_fuzz::Finding("kaaxtool and the intro disagree on line " + std::to_string(i + 1));
    }
  }
  return 0;
}
