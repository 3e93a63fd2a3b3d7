// The scroller converter: a UTF-8 text into kaax.ovr through the scroller file's encoder, or
// every problem of the text as `kaaxtool ovr encode` reports it.
#include <algorithm>
#include <array>
#include <string>

#include "converters.h"
#include "counted.h"
#include "input_limits.h"
#include "ovr_codec.h"

namespace kaaxtool {

namespace {

constexpr char Nul = '\0';
constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr size_t BytesLookedAt = 4096;  // enough of a file to tell UTF-16 from a binary

// What a file that is no text is, by its first bytes: what a visitor chooses by mistake.
struct Signature {
  std::string_view start;
  std::string_view kind;
};
constexpr std::array<Signature, 6> Signatures{{
    {"\x89PNG\r\n\x1A\n", "a PNG picture"},
    {"\xFF\xD8\xFF", "a JPEG picture"},
    {"GIF87a", "a GIF picture"},
    {"GIF89a", "a GIF picture"},
    {"RIFF", "a RIFF file (a WebP picture, perhaps)"},
    {"PK\x03\x04", "a ZIP archive"},
}};

bool LooksLikeUtf16(std::string_view text) {
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return true;
  // Without a byte order mark: a zero byte on the same side of most pairs, as the Latin
  // letters of UTF-16 have it.
  const std::string_view start = text.substr(0, BytesLookedAt);
  size_t high_zero = 0, low_zero = 0;
  for (size_t i = 0; i + 1 < start.size(); i += 2) {
    if (start[i] != Nul && start[i + 1] == Nul) ++high_zero;
    if (start[i] == Nul && start[i + 1] != Nul) ++low_zero;
  }
  const size_t pairs = start.size() / 2;
  return pairs > 0 && 2 * std::max(high_zero, low_zero) >= pairs;
}

// A file that is not UTF-8 text at all, said once instead of as one problem per byte; empty
// for a file the text checks can judge line by line.
std::string NotTextProblem(std::string_view text) {
  if (LooksLikeUtf16(text)) return "not UTF-8 text (it looks like UTF-16); save it as UTF-8";
  // No text holds a zero byte; nearly every binary file does. A text may well begin like a
  // file's signature ("RIFFs and GIF89a"), so the signature only names what the file is.
  if (text.find(Nul) == std::string_view::npos) return {};
  for (const Signature& signature : Signatures) {
    if (text.starts_with(signature.start))
      return "not a text file (it looks like " + std::string(signature.kind) + ")";
  }
  return "not a text file (it holds zero bytes)";
}

// Line ends as text files come: LF, CR LF, and a CR alone (old Mac text) each end a line. A CR
// can never be a scroller character, so taking it as a line end loses nothing; each stays one
// byte, so the problems' lines and columns stay those of the visitor's file.
std::string WithEveryLineEndAsLineFeed(std::string_view text) {
  std::string lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == CarriageReturn && (i + 1 == lines.size() || lines[i + 1] != LineFeed))
      lines[i] = LineFeed;
  }
  return lines;
}

}  // namespace

Converted EncodeScroller(std::string_view utf8_text, std::string_view input_name, uint32_t seed,
                         bool show_every_line) {
  Converted result;
  // The command reads no more of a file than this; a page hands over whatever it was given.
  if (utf8_text.size() > MaxTextFileBytes) {
    result.error = LargerThanCap(input_name, MaxTextFileBytes, "a text");
    return result;
  }
  if (const std::string problem = NotTextProblem(utf8_text); !problem.empty()) {
    result.error = std::string(input_name) + ": " + problem;
    return result;
  }
  ovr::Encoded encoded =
      ovr::EncodeText(WithEveryLineEndAsLineFeed(utf8_text), seed, show_every_line);
  for (const std::string& line : ovr::ReportLines("", input_name, encoded.problems)) {
    if (!result.error.empty()) result.error += '\n';
    result.error += line;
  }
  if (!result.ok()) return result;
  result.bytes = std::move(encoded.bytes);
  // Every line ends in CR LF, and no key or code is a CR (a code may well be an LF).
  result.summary =
      Counted(static_cast<uint64_t>(std::count(result.bytes.begin(), result.bytes.end(),
                                               static_cast<uint8_t>(CarriageReturn))),
              "line");
  return result;
}

Converted ScrollerFromText(std::string_view utf8_text, std::string_view input_name,
                           bool show_every_line) {
  return EncodeScroller(utf8_text, input_name, ovr::DefaultSeed, show_every_line);
}

}  // namespace kaaxtool
