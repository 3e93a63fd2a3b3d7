// The scroller converter: a UTF-8 text into kaax.ovr through the scroller file's encoder, or
// every problem of the text as `kaaxtool ovr encode` reports it.
#include <string>

#include "converters.h"
#include "input_limits.h"
#include "ovr_codec.h"

namespace kaaxtool {

Converted EncodeScroller(std::string_view utf8_text, std::string_view input_name, uint32_t seed,
                         bool show_every_line) {
  Converted result;
  // The command reads no more of a file than this; a page hands over whatever it was given.
  if (utf8_text.size() > MaxTextFileBytes) {
    result.error = LargerThanCap(input_name, MaxTextFileBytes, "a text");
    return result;
  }
  ovr::Encoded encoded = ovr::EncodeText(utf8_text, seed, show_every_line);
  for (const std::string& line : ovr::ReportLines("", input_name, encoded.problems)) {
    if (!result.error.empty()) result.error += '\n';
    result.error += line;
  }
  if (result.ok()) result.bytes = std::move(encoded.bytes);
  return result;
}

Converted ScrollerFromText(std::string_view utf8_text, std::string_view input_name,
                           bool show_every_line) {
  return EncodeScroller(utf8_text, input_name, ovr::DefaultSeed, show_every_line);
}

}  // namespace kaaxtool
