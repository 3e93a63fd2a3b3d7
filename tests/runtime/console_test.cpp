// The text console as a viewer sees it: the 80x25 text buffer and the BIOS cursor after clear
// screen and write line, the echo on the host's standard output, and text mode.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/pc/machine.h"
#include "platform/pc/vga/ports.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr uint8_t GreyOnBlack = 0x07;

uint16_t Cell(int row, int column) {
  return platform::PeekWord(0xB800, static_cast<uint16_t>((row * Columns + column) * 2));
}

// Row `row` of the screen as its characters, trailing blanks dropped; any cell whose
// attribute is not grey on black shows as '#'.
std::string RowText(int row) {
  std::string text;
  for (int column = 0; column < Columns; ++column) {
    const uint16_t cell = Cell(row, column);
    text += (cell >> 8) == GreyOnBlack ? static_cast<char>(cell & 0xFF) : '#';
  }
  return text.erase(text.find_last_not_of(' ') + 1);
}

struct CursorPosition {
  int row, column;
  bool operator==(const CursorPosition&) const = default;
};
CursorPosition BiosCursor() {
  const uint16_t position = platform::PeekWord(0x0040, 0x0050);
  return {position >> 8, position & 0xFF};
}
uint16_t CrtcCursor() {
  platform::OutPort(CrtcIndexColourPort, 0x0E);
  const uint8_t high = platform::InPort(CrtcDataColourPort);
  platform::OutPort(CrtcIndexColourPort, 0x0F);
  return static_cast<uint16_t>(high << 8 | platform::InPort(CrtcDataColourPort));
}

void Write(const std::string& line) {
  platform::WriteLine(line.data(), static_cast<uint8_t>(line.size()));
}

// Everything on screen that a clear screen must wipe: characters in several colours.
void FillScreenWithJunk() {
  for (int offset = 0; offset < Columns * Rows * 2; offset += 2) {
    platform::PokeWord(0xB800, static_cast<uint16_t>(offset),
                       static_cast<uint16_t>(0x1E00 | ('A' + offset % 26)));
  }
}

struct ScreenCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> rows;  // the screen's rows from the top; the rest are blank
  CursorPosition cursor;
};

std::vector<std::string> Numbered(int first, int last) {
  std::vector<std::string> lines;
  for (int i = first; i <= last; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

const ScreenCase kScreenCases[] = {
    {"one line",
     {"Wait a moment for KAAX stuff !!!"},
     {"Wait a moment for KAAX stuff !!!"},
     {1, 0}},
    {"two lines", {"first", "second"}, {"first", "second"}, {2, 0}},
    {"empty line", {"", "after"}, {"", "after"}, {2, 0}},
    {"line wider than the screen wraps",
     {std::string(100, 'x')},
     {std::string(80, 'x'), std::string(20, 'x')},
     {2, 0}},
    // The 80th character moves the cursor to the next row, and the line break then adds one.
    {"line exactly as wide as the screen",
     {std::string(80, 'y'), "z"},
     {std::string(80, 'y'), "", "z"},
     {3, 0}},
    // The line break after the 25th line scrolls the screen up with a blank bottom row.
    {"twenty-five lines scroll once", Numbered(1, 25), Numbered(2, 25), {24, 0}},
    {"twenty-six lines scroll twice", Numbered(1, 26), Numbered(3, 26), {24, 0}},
};

TEST_F(MachineTest, ScreenAfterClearScreenAndWriteLineIsWhatDosShows) {
  for (const ScreenCase& c : kScreenCases) {
    SCOPED_TRACE(c.name);
    FillScreenWithJunk();
    platform::ClearScreen();
    EXPECT_EQ(BiosCursor(), (CursorPosition{0, 0}));
    for (const std::string& line : c.lines) Write(line);
    for (int row = 0; row < Rows; ++row) {
      const std::string expected = row < static_cast<int>(c.rows.size()) ? c.rows[row] : "";
      EXPECT_EQ(RowText(row), expected) << "row " << row;
    }
    EXPECT_EQ(BiosCursor(), c.cursor);
    EXPECT_EQ(CrtcCursor(), c.cursor.row * Columns + c.cursor.column)
        << "the hardware cursor follows";
  }
}

TEST_F(MachineTest, WriteLineStartsAtTheCursorWithoutClearing) {
  platform::ClearScreen();
  Write("one");
  machine.video_bios.SetCursor(5, 10);
  Write("two");
  EXPECT_EQ(RowText(0), "one");
  EXPECT_EQ(RowText(5), std::string(10, ' ') + "two");
  EXPECT_EQ(BiosCursor(), (CursorPosition{6, 0}));
}

class EchoedConsoleTest : public MachineTest {
 protected:
  EchoedConsoleTest() : MachineTest(Options(echo)) {}
  static pc::MachineOptions Options(std::ostringstream& out) {
    pc::MachineOptions options;
    options.console_echo = &out;
    return options;
  }
  std::ostringstream echo;
};

TEST_F(EchoedConsoleTest, EchoesEachLineAsUtf8OfWhatTheScreenShows) {
  platform::ShortString<40> line{};
  const char text[] =
      "Gr\x81\xE1"
      "e \xC4\xC4 \x01!";  // u-umlaut, sharp s, box lines, smiley
  line.length = sizeof text - 1;
  std::memcpy(line.text, text, line.length);
  platform::WriteLine(line);
  Write("second\a");  // the bell rings instead of showing
  EXPECT_EQ(echo.str(), "Grüße ── ☺!\nsecond\n");
  EXPECT_EQ(Cell(0, 2) & 0xFF, 0x81);
}

uint32_t DacEntry(uint8_t index) {
  platform::OutPort(DacReadIndexPort, index);
  const uint8_t red = platform::InPort(DacDataPort);
  const uint8_t green = platform::InPort(DacDataPort);
  const uint8_t blue = platform::InPort(DacDataPort);
  return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

TEST_F(MachineTest, TextModeGivesColourTextWithTheDefaultColoursFromAnyMode) {
  for (uint8_t requested : std::vector<uint8_t>{0x03, 0x13, 0x07, 0x42}) {
    platform::Registers regs{};
    regs.ax = 0x0013;
    platform::Interrupt(0x10, regs);
    platform::OutPort(DacWriteIndexPort, 7);
    for (int i = 0; i < 3; ++i) platform::OutPort(DacDataPort, 63);

    platform::TextMode(requested);
    EXPECT_EQ(machine.video_bios.mode(), 0x03) << "asked for " << std::hex << int{requested};
    EXPECT_EQ(DacEntry(0x07), 0x2A2A2Au) << "light grey";
    EXPECT_EQ(DacEntry(0x01), 0x00002Au) << "blue";
    EXPECT_EQ(DacEntry(0x14), 0x2A1500u) << "brown, the attribute palette's colour 6";
  }
}

}  // namespace
}  // namespace kaax_test
