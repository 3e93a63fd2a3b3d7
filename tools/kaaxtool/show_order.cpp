// The band's order of lines: the intro's credit line and the file's lines as the intro's own
// decoder reads them, less the last.
#include "show_order.h"

#include "ovr_codec.h"
#include "platform/pc/cp437.h"
#include "scroller/scroller.h"

namespace kaaxtool {

std::vector<std::string> ShownLines(std::span<const uint8_t> scroller_file) {
  std::vector<std::string> file_lines = ovr::DecodeFile(scroller_file).lines;
  // Entries 1 .. LineCount - 1 are shown; entry LineCount, the file's last line, never is.
  if (!file_lines.empty()) file_lines.pop_back();
  std::vector<std::string> shown{pc::Cp437ToUtf8(CreditLine)};
  shown.insert(shown.end(), file_lines.begin(), file_lines.end());
  return shown;
}

}  // namespace kaaxtool
