// Every kind of broken data file we tried, dropped beside kaax (and one handed to kaaxtool):
// what the user sees on the console, the exit code, the text lines the band will show, and
// that the run wrote nothing into the folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "bad_files.h"
#include "counted.h"
#include "display/display.h"
#include "picture/picture.h"
#include "picture_colours.h"
#include "plane_bytes.h"
#include "platform/pc/machine.h"
#include "scroller/scroller.h"

namespace kaax_test {
namespace {

const std::string WaitingLine = "Wait a moment for KAAX stuff !!!";
const std::string FarewellLine = "Enjoy the following stuff, bye !";
const std::vector<std::string> ShowRan = {WaitingLine, FarewellLine};
const std::vector<std::string> Refused = {WaitingLine, "Fuck you, sucker !!!",
                                          "Don`t try to hack this intro !"};

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes WithByte(Bytes bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

Bytes WithWord(Bytes bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
  return bytes;
}

// A scroller line under the format's first key: the key byte, then a code for each character
// of `text`, with `raw` bytes put in before the character at `raw_at`.
Bytes Line(const std::string& text, const Bytes& raw = {}, size_t raw_at = 0,
           std::optional<uint8_t> key = {}) {
  const uint8_t key_byte = key.value_or(kaaxtool::ovr::KeyBytes()[0]);
  const uint8_t code_key = kaaxtool::ovr::KeyBytes()[0];
  Bytes line{key_byte};
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == raw_at) line.insert(line.end(), raw.begin(), raw.end());
    if (i < text.size())
      line.push_back(kaaxtool::ovr::CodesFor(code_key, static_cast<uint8_t>(text[i]))[0]);
  }
  return line;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

const Bytes CrLf = {0x0D, 0x0A};
constexpr uint8_t CtrlZ = 0x1A;
constexpr uint8_t LoneLf = 0x0A;
constexpr uint8_t DecodesToNothing = 0x00;  // value 0 under any key: no character
constexpr auto DivisorZeroKey = static_cast<uint8_t>(KeyBias + 1);  // key 1: divisor 0

struct BadInputCase {
  const char* what;
  std::optional<Bytes> picture;     // kaax.dat; none: no such file
  std::optional<Bytes> scroller;    // kaax.ovr
  const char* read_only = nullptr;  // the file without write permission
  int exit_code = 0;
  std::vector<std::string> console = ShowRan;
  const char* error = "";  // a part of standard error; "" for an empty one
  // The text lines 2.. as regular expressions, when the scroller file was read.
  std::vector<std::string> lines = {"First line", "Second line"};
};

const Bytes GoodScroller = ScrollerFile("First line\nSecond line\n");
const Bytes Picture = SmallPicture();
constexpr size_t Header = 128;
constexpr size_t PaletteBlock = 769;

const BadInputCase kBadInputs[] = {
    {"no kaax.dat", std::nullopt, GoodScroller, nullptr, 0, Refused,
     " (the current folder): kaax.dat: no such file; "},
    {"read-only kaax.dat", Picture, GoodScroller, "kaax.dat", 0, Refused,
     " (the current folder): kaax.dat: read-only (no write permission)"},
    {"empty kaax.dat", Bytes{}, GoodScroller},
    {"kaax.dat cut inside its header", Cut(Picture, Header - 1), GoodScroller},
    {"kaax.dat of its header alone",
     Cut(Picture, Header),
     GoodScroller,
     nullptr,
     100,
     {WaitingLine},
     "Runtime error 100: disk read error"},
    {"kaax.dat one byte short of a palette block",
     Cut(Picture, PaletteBlock - 1),
     GoodScroller,
     nullptr,
     100,
     {WaitingLine},
     "Runtime error 100"},
    {"kaax.dat cut inside its pixel data",
     Cut(Picture, Header + 10),
     GoodScroller,
     nullptr,
     100,
     {WaitingLine},
     "Runtime error 100"},
    {"kaax.dat cut inside its palette block", Cut(Picture, Picture.size() - 1), GoodScroller},
    {"kaax.dat of 16 colours", WithByte(Picture, 3, 4), GoodScroller},
    {"kaax.dat not a PCX", WithByte(Picture, 0, 'P'), GoodScroller},
    {"kaax.dat of 769 bytes, its palette block reaching into the header",
     Cut(Picture, PaletteBlock), GoodScroller},
    {"kaax.dat of 896 bytes, its palette block reaching into the header",
     Cut(Picture, Header + PaletteBlock - 1), GoodScroller},
    {"kaax.dat of 65535 x 65535 pixels", WithWord(WithWord(Picture, 8, 0xFFFE), 10, 0xFFFE),
     GoodScroller},
    {"kaax.dat of height 65522, its end row 65536", WithWord(Picture, 10, 65521), GoodScroller},
    {"kaax.dat of height 65521, its end row 65535", WithWord(Picture, 10, 65520), GoodScroller},
    {"kaax.dat of odd width with padded rows", WithWord(Picture, 8, 14), GoodScroller},
    {"kaax.dat of width 0", WithWord(Picture, 8, 0xFFFF), GoodScroller},
    {"kaax.dat of height 0", WithWord(Picture, 10, 0xFFFF), GoodScroller},
    {"kaax.dat with a run across rows", WithByte(Picture, Header, 0xC0 | 63), GoodScroller},
    {"kaax.dat without its palette marker", WithByte(Picture, Picture.size() - PaletteBlock, 0),
     GoodScroller},
    {"no kaax.ovr", Picture, std::nullopt, nullptr, 0, ShowRan, "", {}},
    {"empty kaax.ovr", Picture, Bytes{}, nullptr, 0, ShowRan, "", {""}},
    {"a kaax.ovr starting with Ctrl-Z",
     Picture,
     Join({{CtrlZ}, Line("Never"), CrLf}),
     nullptr,
     0,
     ShowRan,
     "",
     {""}},
    {"read-only kaax.ovr", Picture, GoodScroller, "kaax.ovr"},
    {"a 300-character line",
     Picture,
     Join({Line(std::string(299, 'x')), CrLf, Line("After")}),
     nullptr,
     0,
     ShowRan,
     "",
     {std::string(40, 'x'), "After"}},
    {"a Ctrl-Z after the first line",
     Picture,
     Join({Line("Before"), CrLf, {CtrlZ}, Line("Never"), CrLf}),
     nullptr,
     0,
     ShowRan,
     "",
     {"Before"}},
    {"a lone LF inside a line",
     Picture,
     Join({Line("AB", {LoneLf}, 1), CrLf}),
     nullptr,
     0,
     ShowRan,
     "",
     {"A.?B"}},
    {"bytes that decode to nothing",
     Picture,
     Join({Line("OK", {DecodesToNothing, DecodesToNothing}, 1), CrLf,
           Line("", {DecodesToNothing}, 0), CrLf}),
     nullptr,
     0,
     ShowRan,
     "",
     {"OK", ""}},
    {"a key with divisor 0",
     Picture,
     Join({Line("Lost", {}, 0, DivisorZeroKey), CrLf, Line("Kept")}),
     nullptr,
     0,
     ShowRan,
     "",
     {"", "Kept"}},
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProcessRun {
  int exit_code;
  std::string out, err;
};

// `command` run by the shell in `folder`, its output kept outside the folder.
ProcessRun RunIn(const std::filesystem::path& folder, const std::string& command) {
  const std::filesystem::path out = folder.string() + ".out", err = folder.string() + ".err";
  const std::string line = "cd '" + folder.string() + "' && " + command + " > '" + out.string() +
                           "' 2> '" + err.string() + "'";
  const int status = std::system(line.c_str());
  ProcessRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// A data file that is no file DOS could have: the intro finds none there, and the run ends as
// with a missing one, at once, whatever reading it would have cost.
enum class NoDosFile { LinkToDevZero, Fifo, TwoGibibytes };
struct NoDosFileCase {
  const char* what;
  const char* name;  // the data file that is no DOS file; the other is a good one
  NoDosFile kind;
  std::vector<std::string> console;
};
const NoDosFileCase kNoDosFiles[] = {
    {"kaax.ovr a link to /dev/zero", "kaax.ovr", NoDosFile::LinkToDevZero, ShowRan},
    {"kaax.ovr a FIFO", "kaax.ovr", NoDosFile::Fifo, ShowRan},
    {"kaax.ovr of 2 GiB", "kaax.ovr", NoDosFile::TwoGibibytes, ShowRan},
    {"kaax.dat a link to /dev/zero", "kaax.dat", NoDosFile::LinkToDevZero, Refused},
    {"kaax.dat a FIFO", "kaax.dat", NoDosFile::Fifo, Refused},
};

class NoDosFileTest : public ScratchFolder {};

TEST_F(NoDosFileTest, EndsAsAMissingFileDoes) {
  for (const NoDosFileCase& c : kNoDosFiles) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (std::string(c.name) != "kaax.dat") Write("kaax.dat", Picture);
    if (std::string(c.name) != "kaax.ovr") Write("kaax.ovr", GoodScroller);
    const std::filesystem::path file = folder / c.name;
    switch (c.kind) {
      case NoDosFile::LinkToDevZero: std::filesystem::create_symlink("/dev/zero", file); break;
      case NoDosFile::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); break;
      case NoDosFile::TwoGibibytes:
        Write(c.name, Bytes{});
        std::filesystem::resize_file(file, uint64_t{1} << 31);  // sparse: no room taken
        break;
    }
    // Before, each of these hung kaax or held it for seconds: --until is the safety net.
    const ProcessRun run = RunIn(
        folder, std::string(KAAX_BINARY) + " --headless --seed 7 --key 900:space --until 20000");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(LinesOf(run.out), c.console);
  }
}

class BadInputTest : public ScratchFolder, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(BadInputTest, EndsAsTheTableSaysAndWritesNothing) {
  const BadInputCase& c = GetParam();
  if (c.picture) Write("kaax.dat", *c.picture);
  if (c.scroller) Write("kaax.ovr", *c.scroller);
  if (c.read_only) {
    std::filesystem::permissions(folder / c.read_only, std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::group_read);
  }
  const auto before = Contents();

  // The show ends at the key; --until only stops a run that would never end.
  const ProcessRun run = RunIn(
      folder, std::string(KAAX_BINARY) + " --headless --seed 7 --key 900:space --until 20000");
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_EQ(LinesOf(run.out), c.console);
  if (*c.error == 0) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.error));
  }
  EXPECT_EQ(Contents(), before) << "the run changed the folder";

  // The lines the band shows, as the start-up reads them.
  pc::MachineOptions options;
  options.current_directory = folder;
  pc::Machine machine(options);
  ASSERT_EQ(pc::RunProgram(machine, FillTextLines), 0);
  if (!c.scroller) {
    // The credit line, two empty entries, then the fallback line to the end of the table.
    EXPECT_EQ(LineCount, 200);
    EXPECT_EQ(TextLines[2].length, 0);
    EXPECT_EQ(TextLines[3].length, 0);
    EXPECT_EQ(std::string(TextLines[4].text, TextLines[4].length), FallbackLine);
    return;
  }
  ASSERT_EQ(LineCount, static_cast<int16_t>(c.lines.size() + 1));
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const std::string entry(TextLines[2 + i].text, TextLines[2 + i].length);
    EXPECT_TRUE(std::regex_match(entry, std::regex(c.lines[i])))
        << "entry " << 2 + i << ": \"" << entry << '"';
  }
}

// The picture as the show loads it: page 0 of the unchained layout, at the show's place.
void LoadPictureAsTheShowDoes() {
  InitUnchained();
  SetDrawPage(0);
  LoadPicture("kaax.dat", kaaxtool::PictureLeft, kaaxtool::PictureTop);
}

constexpr int ScreenWidth = 320;
constexpr int PageRows = 204, PageEndPixels = 256;  // 16384 bytes a plane: 204 rows of 80, 64 over

// kaaxtool's account of the file (ReadAsIntro) against the intro's loader on the emulated PC:
// how the loader ends, every pixel of the page it draws on, and the colours it loads. And
// `info` and `png`, run as the user runs them, saying and showing the same.
class KaaxtoolReadsLikeTheLoader : public ScratchFolder,
                                   public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(KaaxtoolReadsLikeTheLoader, SayingAndShowingWhatItDoes) {
  const BadInputCase& c = GetParam();
  Write("kaax.dat", *c.picture);
  const kaaxtool::IntroPicture intro = kaaxtool::ReadAsIntro(*c.picture, uint64_t{1} << 26);

  pc::MachineOptions options;
  options.current_directory = folder;
  pc::Machine machine(options);
  const auto colours_before = [&] {
    pc::Machine fresh;
    fresh.video_bios.SetMode(0x13);
    return fresh.vga.dac.colours;
  }();
  const int exit_code = pc::RunProgram(machine, LoadPictureAsTheShowDoes);
  EXPECT_EQ(exit_code,
            intro.outcome == kaaxtool::IntroOutcome::RunTimeError100 ? platform::ErrorDiskRead : 0);

  // The whole page the loader draws on: its 204 whole rows, the screen's 200 and the four
  // below, and the first 256 pixels of row 204, where the page ends.
  size_t drawn = 0, expected_drawn = 0;
  for (int y = 0; y <= PageRows; ++y) {
    for (int x = 0; x < (y < PageRows ? ScreenWidth : PageEndPixels); ++x) {
      uint8_t expected = 0;
      const int64_t px = x - kaaxtool::PictureLeft, py = y - kaaxtool::PictureTop;
      if (intro.draws_something() && intro.picture && px >= 0 && py >= 0 && px < intro.width &&
          py < intro.height) {
        expected =
            intro.picture->pixels[static_cast<size_t>(py) * intro.width + static_cast<size_t>(px)];
      }
      const uint8_t shown =
          machine.vga.planes.Byte(x & 3, static_cast<uint16_t>(ScreenWidth / 4 * y + x / 4));
      ASSERT_EQ(shown, expected) << "(" << x << ", " << y << ")";
      expected_drawn += expected != 0;
    }
  }
  for (int plane = 0; plane < 4; ++plane) {
    for (uint8_t byte : kaax_test::CopyPlane(machine.vga.planes, plane)) drawn += byte != 0;
  }
  EXPECT_EQ(drawn, expected_drawn) << "pixels written off page 0";
  for (size_t i = 0; i < 256; ++i) {
    const pc::DacColour dac = machine.vga.dac.colours[i];
    const kaaxtool::Rgb shown = {kaaxtool::WidenDacLevel(dac.red),
                                 kaaxtool::WidenDacLevel(dac.green),
                                 kaaxtool::WidenDacLevel(dac.blue)};
    const pc::DacColour before = colours_before[i];
    const kaaxtool::Rgb kept = {kaaxtool::WidenDacLevel(before.red),
                                kaaxtool::WidenDacLevel(before.green),
                                kaaxtool::WidenDacLevel(before.blue)};
    ASSERT_EQ(shown, intro.palette_loaded ? intro.palette[i] : kept) << "colour " << i;
  }

  // png shows what the loader drew, or refuses with what info says instead.
  const ProcessRun png = RunIn(folder, std::string(KAAXTOOL_BINARY) + " png kaax.dat shown.png");
  const ProcessRun info = RunIn(folder, std::string(KAAXTOOL_BINARY) + " info kaax.dat");
  const std::string instead = kaaxtool::WhyNotDrawn(intro);
  if (instead.empty()) {
    ASSERT_EQ(png.exit_code, 0) << png.err;
    const kaaxtool::PngInput shown = kaaxtool::ReadPng((folder / "shown.png").string());
    ASSERT_TRUE(shown.indexed);
    EXPECT_TRUE(shown.indexed->pixels == intro.picture->pixels);
    EXPECT_THAT(info.out, ::testing::HasSubstr("the intro       draws " +
                                               kaaxtool::PixelSize(intro.width, intro.height) +
                                               " at (1, 14)"));
  } else {
    EXPECT_EQ(png.exit_code, 1);
    EXPECT_THAT(png.err, ::testing::HasSubstr("kaax.dat: the intro " + instead));
    if (intro.outcome != kaaxtool::IntroOutcome::NoPicture) {
      EXPECT_THAT(info.out, ::testing::HasSubstr("the intro       " + instead));
    }
  }
  std::filesystem::remove(folder / "shown.png");
}

// The rows of docs/bad-input.md's two tables for kaax, each with the cases of kBadInputs it
// speaks for and what it must say of them; every row and every case is in here once.
struct DocRow {
  const char* table;               // the heading's file
  const char* input;               // the row's first cell, as written
  std::vector<const char*> cases;  // by their `what`
  std::vector<const char*> says;   // parts of the second cell
};

const DocRow kDocRows[] = {
    {"kaax.dat", "missing", {"no kaax.dat"}, {"Fuck you, sucker !!!", "where it looked"}},
    {"kaax.dat",
     "read-only (no write permission at all)",
     {"read-only kaax.dat"},
     {"the same two lines", "kaax.dat: read-only (no write permission)"}},
    {"kaax.dat",
     "empty, or cut inside its 128-byte header",
     {"empty kaax.dat", "kaax.dat cut inside its header"},
     {"the show runs without a picture"}},
    {"kaax.dat", "not a PCX (first byte not 10)", {"kaax.dat not a PCX"}, {"the same, no message"}},
    {"kaax.dat",
     "16 colours (4 bits per pixel)",
     {"kaax.dat of 16 colours"},
     {"the same, no message"}},
    {"kaax.dat",
     "a header and data, but shorter than the 769-byte palette block",
     {"kaax.dat of its header alone", "kaax.dat one byte short of a palette block",
      "kaax.dat cut inside its pixel data"},
     {"Runtime error 100: disk read error"}},
    {"kaax.dat",
     "769 to 896 bytes: a header, a little data, and a palette block that reaches back into them",
     {"kaax.dat of 769 bytes, its palette block reaching into the header",
      "kaax.dat of 896 bytes, its palette block reaching into the header"},
     {"the show runs with the part of the picture the data holds"}},
    {"kaax.dat",
     "cut anywhere past 896 bytes (pixel data or palette)",
     {"kaax.dat cut inside its palette block"},
     {"the palette is not loaded"}},
    {"kaax.dat",
     "65535 x 65535 pixels",
     {"kaax.dat of 65535 x 65535 pixels"},
     {"the show runs with no picture drawn", "the palette is loaded"}},
    {"kaax.dat",
     "a height of 65522 or more, so that its bottom row passes 65535",
     {"kaax.dat of height 65522, its end row 65536"},
     {"no row is drawn"}},
    {"kaax.dat",
     "a height of 65521",
     {"kaax.dat of height 65521, its end row 65535"},
     {"is drawn"}},
    {"kaax.dat",
     "width 0 (Xmax = Xmin - 1)",
     {"kaax.dat of width 0"},
     {"taken as 65536 wide", "a count byte at the start of a row passes for its end"}},
    {"kaax.dat",
     "height 0 (Ymax = Ymin - 1)",
     {"kaax.dat of height 0"},
     {"the show runs with no picture drawn; the palette is loaded"}},
    {"kaax.dat",
     "an odd width whose rows carry a padding byte (bytes per line one more than the width, as "
     "every 8-bit PCX of an "
     "odd width from Pillow or ImageMagick)",
     {"kaax.dat of odd width with padded rows"},
     {"each row's padding is decoded and not drawn"}},
    {"kaax.dat",
     "a run across a row end",
     {"kaax.dat with a run across rows"},
     {"the start of the next row"}},
    {"kaax.dat",
     "palette marker (12) missing",
     {"kaax.dat without its palette marker"},
     {"the colours stay as the mode set left them"}},
    {"kaax.ovr",
     "missing",
     {"no kaax.ovr"},
     {"the credit line, then two empty lines, then the fallback line"}},
    {"kaax.ovr", "read-only", {"read-only kaax.ovr"}, {"read as usual"}},
    {"kaax.ovr",
     "empty, or starting with Ctrl-Z",
     {"empty kaax.ovr", "a kaax.ovr starting with Ctrl-Z"},
     {"the credit line at every change"}},
    {"kaax.ovr",
     "a line of 300 characters",
     {"a 300-character line"},
     {"the first 40 characters shown"}},
    {"kaax.ovr", "a Ctrl-Z", {"a Ctrl-Z after the first line"}, {"reading ends there"}},
    {"kaax.ovr", "a lone LF inside a line", {"a lone LF inside a line"}, {"not a line end"}},
    {"kaax.ovr",
     "bytes that decode to nothing (outside the alphabet)",
     {"bytes that decode to nothing"},
     {"dropped"}},
    {"kaax.ovr",
     "a key with divisor 0 (key character `!`)",
     {"a key with divisor 0"},
     {"the whole line is empty"}},
};

// The rows of the table under "## FILE, ...", as their cells.
std::vector<std::vector<std::string>> TableRows(const std::string& document,
                                                const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(document);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inside = line.rfind("## " + file + ",", 0) == 0;
    if (!inside || line.rfind("| ", 0) != 0) continue;
    // "| a | b | c |": the cells between the outer bars, split at the inner ones.
    std::vector<std::string> cells;
    const std::string inner = line.substr(2, line.size() - 4);
    for (size_t at = 0;;) {
      const size_t bar = inner.find(" | ", at);
      cells.push_back(inner.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 3;
    }
    if (cells.front() != "input") rows.push_back(cells);
  }
  return rows;
}

TEST(BadInputDocument, SaysWhatTheTableChecksForEveryCase) {
  const std::filesystem::path document =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "docs" /
      "bad-input.md";
  const std::string text = ReadText(document);
  ASSERT_FALSE(text.empty()) << document;
  std::vector<std::string> documented;
  for (const char* file : {"kaax.dat", "kaax.ovr"}) {
    for (const std::vector<std::string>& row : TableRows(text, file)) {
      SCOPED_TRACE(std::string(file) + ": " + row.front());
      ASSERT_EQ(row.size(), 3u);
      const auto doc = std::find_if(std::begin(kDocRows), std::end(kDocRows), [&](const DocRow& r) {
        return r.table == std::string(file) && r.input == row[0];
      });
      ASSERT_NE(doc, std::end(kDocRows)) << "a row no case speaks for";
      for (const char* part : doc->says) EXPECT_THAT(row[1], ::testing::HasSubstr(part));
      for (const char* what : doc->cases) {
        const auto c =
            std::find_if(std::begin(kBadInputs), std::end(kBadInputs),
                         [&](const BadInputCase& b) { return b.what == std::string(what); });
        ASSERT_NE(c, std::end(kBadInputs)) << what;
        EXPECT_EQ(row[2], std::to_string(c->exit_code)) << what;
        documented.push_back(what);
      }
    }
  }
  for (const BadInputCase& c : kBadInputs) {
    EXPECT_EQ(std::count(documented.begin(), documented.end(), std::string(c.what)), 1) << c.what;
  }
}

std::string CaseName(const ::testing::TestParamInfo<BadInputCase>& param_info) {
  std::string name;
  for (const char* p = param_info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EachKind, BadInputTest, ::testing::ValuesIn(kBadInputs), CaseName);

// Each picture of the table the loader opens, once.
std::vector<BadInputCase> EachPictureOnce() {
  std::vector<BadInputCase> cases;
  for (const BadInputCase& c : kBadInputs) {
    if (!c.picture || (c.read_only && std::string(c.read_only) == "kaax.dat")) continue;
    const auto same = [&c](const BadInputCase& taken) { return taken.picture == c.picture; };
    if (std::none_of(cases.begin(), cases.end(), same)) cases.push_back(c);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachPicture, KaaxtoolReadsLikeTheLoader,
                         ::testing::ValuesIn(EachPictureOnce()), CaseName);

class KaaxtoolBadInputTest : public ScratchFolder {};

TEST_F(KaaxtoolBadInputTest, ACorruptPngIsRefusedByNameWithExitCode1AndNothingWritten) {
  Bytes png;
  {
    // A real PNG with a byte of its image data changed: the checksum no longer holds.
    kaaxtool::IndexedPicture picture;
    picture.width = picture.height = 4;
    picture.pixels.assign(16, 3);
    kaaxtool::WriteIndexedPng(folder / "good.png", picture);
    std::ifstream in(folder / "good.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(folder / "good.png");
  }
  struct Corruption {
    const char* what;
    Bytes bytes;
  };
  const Corruption corruptions[] = {
      {"a changed data byte",
       WithByte(png, png.size() - 20, static_cast<uint8_t>(png[png.size() - 20] ^ 0x55))},
      {"cut in half", Cut(png, png.size() / 2)},
      {"no signature", WithByte(png, 1, 'X')},
      {"empty", Bytes{}},
  };
  for (const Corruption& corruption : corruptions) {
    SCOPED_TRACE(corruption.what);
    Write("bad.png", corruption.bytes);
    const auto before = Contents();
    const ProcessRun run = RunIn(folder, std::string(KAAXTOOL_BINARY) + " pcx bad.png out.pcx");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, ::testing::HasSubstr("bad.png"));
    EXPECT_EQ(Contents(), before);
  }
}

// What kaaxtool is given instead of a data file. BIG stands for a folder beside the test's own,
// out of the before-and-after comparison, that holds files of gigabytes with no data on disk.
struct KaaxtoolCase {
  const char* what;
  std::string command;  // run by the shell in the folder; KAAXTOOL is the program
  std::string error;    // a part of standard error
  int exit_code = 1;
};

const KaaxtoolCase kKaaxtoolBadInputs[] = {
    // An input given as its output, by its name, another name or a link: refused before it is read.
    {"a PNG as its own PCX", "KAAXTOOL pcx photo.png photo.png",
     "photo.png: is both the input and the output"},
    {"a text as its own scroller file", "KAAXTOOL ovr encode lines.txt lines.txt",
     "lines.txt: is both the input and the output"},
    {"a picture as its own PNG", "KAAXTOOL png kaax.dat kaax.dat",
     "kaax.dat: is both the input and the output"},
    {"a picture as its PNG under a second name (a hard link)", "KAAXTOOL png kaax.dat second.png",
     "second.png: is the input kaax.dat itself"},
    {"a PNG through a link to itself", "KAAXTOOL pcx link.png photo.png",
     "photo.png: is the input link.png itself"},
    {"a scroller file decoded into itself", "KAAXTOOL ovr decode kaax.ovr -o kaax.ovr",
     "kaax.ovr: is both the input and the output"},
    {"a scroller file decoded onto itself as standard output",
     "KAAXTOOL ovr decode kaax.ovr >> kaax.ovr", "standard output: is the input kaax.ovr itself"},
    // Inputs without end, or of gigabytes: only what the command needs is read, never more
    // than its cap.
    {"an endless input to info", "KAAXTOOL info /dev/zero",
     "/dev/zero: neither a PCX picture (its first byte is 0"},
    {"an endless input to pcx", "KAAXTOOL pcx /dev/zero out.pcx",
     "/dev/zero: not a picture kaaxtool reads (PNG, JPEG, GIF, BMP or WebP)"},
    {"an endless input to png", "KAAXTOOL png /dev/zero out.png",
     "/dev/zero: the intro draws nothing: not a PCX file"},
    {"an endless scroller file", "KAAXTOOL ovr decode /dev/zero",
     "/dev/zero: larger than the 1 MiB kaaxtool reads of a scroller file"},
    {"an endless text", "KAAXTOOL ovr encode /dev/zero out.ovr",
     "/dev/zero: larger than the 1 MiB kaaxtool reads of a text"},
    {"3 GiB that are no picture", "KAAXTOOL info BIG/zeros.dat",
     "zeros.dat: neither a PCX picture (its first byte is 0"},
    {"a picture of 300 MiB to info", "KAAXTOOL info BIG/picture.dat",
     "picture.dat: larger than the 256 MiB kaaxtool reads of a picture file"},
    {"a picture of 300 MiB to png", "KAAXTOOL png BIG/picture.dat out.png",
     "picture.dat: larger than the 256 MiB kaaxtool reads of a picture file"},
    {"an endless picture on standard input", "KAAXTOOL info - < BIG/endless.pcx",
     "standard input: larger than the 256 MiB kaaxtool reads of a picture file"},
    // Standard output that takes nothing: what was lost is said with its reason, in the one
    // wording of every output of ours, whichever way the text went.
    {"decoded lines to a full disk", "KAAXTOOL ovr decode kaax.ovr > /dev/full",
     "kaaxtool: cannot write standard output: No space left on device\n"},
    {"a description to a full disk", "KAAXTOOL info kaax.dat > /dev/full",
     "kaaxtool: cannot write standard output: No space left on device\n"},
    {"the help to a full disk", "KAAXTOOL --help > /dev/full",
     "kaaxtool: cannot write standard output: No space left on device\n"},
    {"the version to a full disk", "KAAXTOOL --version > /dev/full",
     "kaaxtool: cannot write standard output: No space left on device\n"},
    {"a description to a closed standard output", "KAAXTOOL info kaax.ovr >&-",
     "kaaxtool: cannot write standard output: Bad file descriptor\n"},
    {"the version to a closed standard output", "KAAXTOOL --version >&-",
     "kaaxtool: cannot write standard output: Bad file descriptor\n"},
    {"a picture to a full disk as standard output", "KAAXTOOL picture - > /dev/full",
     "kaaxtool picture: cannot write standard output: No space left on device"},
};

std::string WithPlaceholders(std::string command, const std::string& big) {
  for (size_t at; (at = command.find("KAAXTOOL")) != std::string::npos;)
    command.replace(at, 8, KAAXTOOL_BINARY);
  for (size_t at; (at = command.find("BIG")) != std::string::npos;) command.replace(at, 3, big);
  return command;
}

// A file of `size` bytes that takes no room on disk: `start`, then a hole that reads as zeros.
void WriteSparse(const std::filesystem::path& file, const Bytes& start, uint64_t size) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(start.data()),
             static_cast<std::streamsize>(start.size()));
  std::filesystem::resize_file(file, size);
}

TEST_F(KaaxtoolBadInputTest, RefusesEachBadInputByNameAndChangesNothing) {
  const std::filesystem::path big = folder.string() + "-big";
  std::filesystem::create_directories(big);
  WriteSparse(big / "zeros.dat", {}, uint64_t{3} << 30);
  WriteSparse(big / "picture.dat", Picture, uint64_t{300} << 20);
  ASSERT_EQ(::mkfifo((big / "endless.pcx").c_str(), 0600), 0);
  // A PCX header, then zeros for as long as anyone reads.
  const std::string endless = "( cat '" + (folder / "kaax.dat").string() + "' /dev/zero > '" +
                              (big / "endless.pcx").string() + "' 2>/dev/null & ) && ";

  // Each case starts from the same files, so one that wrongly writes spoils no other.
  const auto prepare = [this] {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove(entry.path());
    kaaxtool::IndexedPicture photo;
    photo.width = photo.height = 2;
    photo.pixels = {1, 2, 3, 4};
    kaaxtool::WriteIndexedPng(folder / "photo.png", photo);
    Write("kaax.dat", Picture);
    Write("kaax.ovr", GoodScroller);
    const std::string text = "A line\n";
    Write("lines.txt", Bytes(text.begin(), text.end()));
    std::filesystem::create_hard_link(folder / "kaax.dat", folder / "second.png");
    std::filesystem::create_symlink("photo.png", folder / "link.png");
    return Contents();
  };

  for (const KaaxtoolCase& c : kKaaxtoolBadInputs) {
    SCOPED_TRACE(c.what);
    const auto before = prepare();
    std::string command = WithPlaceholders(c.command, big.string());
    if (c.command.find("endless.pcx") != std::string::npos) command = endless + command;
#if !defined(__SANITIZE_ADDRESS__)
    // Without a bound, some of these would take gigabytes; here they fail instead.
    command = "ulimit -v 2000000 && " + command;
#endif
    const ProcessRun run = RunIn(folder, "( " + command + " )");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_THAT(run.err, ::testing::HasSubstr(c.error));
    EXPECT_TRUE(Contents() == before) << "the command changed the folder";
  }
  std::filesystem::remove_all(big);
}

}  // namespace
}  // namespace kaax_test
