// Any bytes as a visitor's text for the scroller converter that `kaaxtool ovr encode` and the
// web page share: refused with a message naming the file on every line, or a scroller file
// that decodes without a problem to the text's own lines, as many as its summary says, which
// make the same file again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converters.h"
#include "counted.h"
#include "fuzz_support.h"
#include "ovr_codec.h"

namespace {

constexpr std::string_view Name = "in.txt";

// The text's lines as a reader of text files sees them: a UTF-8 byte order mark dropped, LF,
// CR LF and a CR alone each ending a line, a final line end adding none.
std::vector<std::string> LinesOf(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kaaxtool::Converted converted = kaaxtool::ScrollerFromText(text, Name);
  if (!converted.ok()) {
    kaax_fuzz::Expect(converted.bytes.empty(), "a refused text left bytes");
    for (size_t start = 0; start < converted.error.size();) {
      const size_t end = std::min(converted.error.find('\n', start), converted.error.size());
      kaax_fuzz::Expect(
          converted.error.substr(start, end - start).starts_with(std::string(Name) + ": "),
          "a line of the message does not name the file");
      start = end + 1;
    }
    return 0;
  }
  const std::vector<std::string> lines = LinesOf(text);
  kaax_fuzz::Expect(converted.summary == kaaxtool::Counted(lines.size(), "line"),
                    "the summary does not count the text's lines");
  const kaaxtool::ovr::Decoded decoded = kaaxtool::ovr::DecodeFile(converted.bytes);
  kaax_fuzz::Expect(decoded.problems.empty(), "the file made of a text has problems");
  // An empty file gives the intro one empty line, as the decoder says.
  const std::vector<std::string> expected = lines.empty() ? std::vector<std::string>{""} : lines;
  kaax_fuzz::Expect(decoded.lines.size() == expected.size(),
                    "the file does not decode to as many lines as the text has");
  // A letter may come back as its code page 437 look-alike's usual form (a Greek beta as sharp
  // s); plain ASCII comes back as it was, and the lines that came back make the same file.
  std::string again;
  for (size_t i = 0; i < expected.size(); ++i) {
    const bool ascii = std::all_of(expected[i].begin(), expected[i].end(),
                                   [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    kaax_fuzz::Expect(!ascii || decoded.lines[i] == expected[i],
                      "an ASCII line does not decode to itself");
    again += decoded.lines[i] + '\n';
  }
  if (lines.empty()) again.clear();
  kaax_fuzz::Expect(kaaxtool::ScrollerFromText(again, Name).bytes == converted.bytes,
                    "the decoded lines do not make the same file again");
  return 0;
}
