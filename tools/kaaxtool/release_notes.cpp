// FILE_ID.DIZ of a release, in the words of a BBS file list.
#include "release_notes.h"

#include <array>

namespace kaaxtool {

namespace {

// Each at most DescriptionColumns characters; the release tests hold them to it.
constexpr std::array<std::string_view, 8> DescriptionText = {
    "KAAX - a 256-colour VGA intro for MS-DOS",   "",
    "A picture slides in under six bouncing",     "letters, a line of text at a time scrolls",
    "above it, and the keyboard's lights chase.", "",
    "Needs a 386 or better with a VGA.",          "Start KAAX.COM; any key ends the show.",
};

}  // namespace

std::vector<uint8_t> ReleaseDescription() {
  std::vector<uint8_t> text;
  for (const std::string_view line : DescriptionText) {
    text.insert(text.end(), line.begin(), line.end());
    text.push_back('\r');
    text.push_back('\n');
  }
  return text;
}

}  // namespace kaaxtool
