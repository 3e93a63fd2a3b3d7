// The order in which the show's text band shows the lines: its own credit line first, then the
// scroller file's lines, all but the file's last, which the band never reaches.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kaaxtool {

// The lines the band shows, in its order, as UTF-8, from a scroller file's bytes; the cycle
// then starts again from the credit line.
std::vector<std::string> ShownLines(std::span<const uint8_t> scroller_file);

}  // namespace kaaxtool
