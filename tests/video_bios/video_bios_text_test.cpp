// The character services of INT 10h in text mode 3: cursor shape and position, writing and
// reading cells, teletype with its control codes, wrapping and scrolling, window scrolls, and
// the composed frame that shows a written character.
#include <array>
#include <string>

#include "platform/pc/vga/ports.h"
#include "video_bios_support.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;

using TextServices = MachineTest;

// Row `row` of page 0 as text, read from the buffer's character bytes.
std::string RowText(int row, int first = 0, int count = 80) {
  std::string text;
  for (int column = first; column < first + count; ++column)
    text.push_back(static_cast<char>(TextCell(row, column) & 0xFF));
  return text;
}

void Teletype(const std::string& text) {
  for (char c : text) Int10Ax(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
}

platform::Registers GetCursor(uint8_t page = 0) {
  return Int10(Regs(0x0300, static_cast<uint16_t>(page << 8)));
}

uint16_t CrtcCursorLocation() {
  return static_cast<uint16_t>((ReadRegister(CrtcIndexColourPort, 0x0E) << 8) |
                               ReadRegister(CrtcIndexColourPort, 0x0F));
}

TEST_F(TextServices, CursorShapeTakesCgaLinesAndScalesThemToTheSixteenLineCell) {
  struct ShapeCase {
    uint16_t cx;
    uint8_t crtc_start, crtc_end;
  };
  const ShapeCase cases[] = {
      {0x0607, 0x0D, 0x0E},  // the underline
      {0x0007, 0x00, 0x0F},  // the full block
      {0x0407, 0x08, 0x0F},  // the lower half
      {0x0D0E, 0x0D, 0x0E},  // already in 16-line terms
      {0x2000, 0x20, 0x00},  // disabled: as it stands
  };
  for (const ShapeCase& c : cases) {
    Int10(Regs(0x0100, 0, c.cx));
    EXPECT_EQ(ReadRegister(CrtcIndexColourPort, 0x0A), c.crtc_start) << std::hex << c.cx;
    EXPECT_EQ(ReadRegister(CrtcIndexColourPort, 0x0B), c.crtc_end) << std::hex << c.cx;
    EXPECT_EQ(platform::PeekWord(0x0040, 0x0060), c.cx);
    EXPECT_EQ(GetCursor().cx, c.cx);
  }
}

TEST_F(TextServices, SetCursorKeepsEachPageAndMovesTheCrtcCursorForTheActivePageOnly) {
  Int10(Regs(0x0200, 0x0000, 0, 0x0C22));  // page 0: row 12, column 34
  EXPECT_EQ(platform::PeekWord(0x0040, 0x0050), 0x0C22);
  EXPECT_EQ(CrtcCursorLocation(), 12 * 80 + 34);

  Int10(Regs(0x0200, 0x0100, 0, 0x0305));  // page 1: stored, the hardware cursor stays
  EXPECT_EQ(platform::PeekWord(0x0040, 0x0052), 0x0305);
  EXPECT_EQ(CrtcCursorLocation(), 12 * 80 + 34);

  EXPECT_EQ(GetCursor(0).dx, 0x0C22);
  EXPECT_EQ(GetCursor(1).dx, 0x0305);
  machine.video_bios.SetCursor(24, 79);
  EXPECT_EQ(GetCursor(0).dx, 0x184F);
  EXPECT_EQ(CrtcCursorLocation(), 24 * 80 + 79);
}

TEST_F(TextServices, WriteCharactersFillsCellsFromTheCursorIntoTheNextRowAndLeavesTheCursor) {
  machine.video_bios.SetCursor(2, 78);
  Int10(Regs(0x0951, 0x004F, 3));  // 'Q' in white on red, three times
  EXPECT_EQ(TextCell(2, 77), 0x0720);
  EXPECT_EQ(TextCell(2, 78), 0x4F51);
  EXPECT_EQ(TextCell(2, 79), 0x4F51);
  EXPECT_EQ(TextCell(3, 0), 0x4F51);
  EXPECT_EQ(TextCell(3, 1), 0x0720);
  EXPECT_EQ(GetCursor().dx, 0x024E);

  const platform::Registers read = Int10Ax(0x0800);
  EXPECT_EQ(read.al(), 0x51);
  EXPECT_EQ(read.ah(), 0x4F);
}

TEST_F(TextServices, TeletypeDrawsCharactersAndActsOnBellBackspaceCarriageReturnAndLineFeed) {
  struct TeletypeCase {
    std::string text;
    std::string row0, row1;  // the first columns of rows 0 and 1 afterwards
    uint16_t cursor;         // row high, column low
  };
  const TeletypeCase cases[] = {
      {"AB", "AB  ", "    ", 0x0002},
      {"AB\a", "AB  ", "    ", 0x0002},   // the bell draws nothing and stays
      {"AB\bC", "AC  ", "    ", 0x0002},  // back one column, then overwrite
      {"\bA", "A   ", "    ", 0x0001},    // no step back past column 0
      {"AB\rC", "CB  ", "    ", 0x0001},
      {"AB\nC", "AB  ", "  C ", 0x0103},  // line feed keeps the column
      {"AB\r\nC", "AB  ", "C   ", 0x0101},
  };
  for (const TeletypeCase& c : cases) {
    Int10Ax(0x0003);
    Teletype(c.text);
    EXPECT_EQ(RowText(0, 0, 4), c.row0) << c.text;
    EXPECT_EQ(RowText(1, 0, 4), c.row1) << c.text;
    EXPECT_EQ(GetCursor().dx, c.cursor) << c.text;
    EXPECT_EQ(CrtcCursorLocation(), (c.cursor >> 8) * 80 + (c.cursor & 0xFF)) << c.text;
    EXPECT_EQ(TextCell(0, 0) >> 8, 0x07) << "teletype keeps the cell's attribute";
  }
}

TEST_F(TextServices, TeletypeWrapsAtColumn80AndScrollsTheScreenUpAtRow25) {
  Teletype("top line");
  machine.video_bios.SetCursor(1, 0);
  Teletype("second");
  machine.video_bios.SetCursor(24, 78);
  Teletype("XY");  // Y fills column 79: the cursor wraps past the last row, the screen scrolls
  EXPECT_EQ(GetCursor().dx, 0x1800);
  EXPECT_EQ(RowText(0, 0, 8), "second  ") << "row 1 moved up, row 0 gone";
  EXPECT_EQ(RowText(23, 78, 2), "XY");
  EXPECT_EQ(RowText(24), std::string(80, ' '));
  EXPECT_EQ(TextCell(24, 0), 0x0720);
  Teletype("Z\r\n");
  EXPECT_EQ(RowText(22, 78, 2), "XY");
  EXPECT_EQ(RowText(23, 0, 1), "Z");
  EXPECT_EQ(GetCursor().dx, 0x1800);
}

TEST_F(TextServices, ScrollsMoveOnlyTheWindowAndBlankTheRowsTheyOpen) {
  for (uint8_t row = 0; row < 5; ++row) {
    machine.video_bios.SetCursor(row, 0);
    Int10(Regs(static_cast<uint16_t>(0x0930 + row), 0x0007, 10));  // row r: ten copies of digit r
  }
  // Up one row inside rows 1-3, columns 2-5; new rows in attribute 1Fh.
  Int10(Regs(0x0601, 0x1F00, 0x0102, 0x0305));
  EXPECT_EQ(RowText(0, 0, 10), "0000000000");
  EXPECT_EQ(RowText(1, 0, 10), "1122221111");
  EXPECT_EQ(RowText(2, 0, 10), "2233332222");
  EXPECT_EQ(RowText(3, 0, 10), "33    3333");
  EXPECT_EQ(TextCell(3, 2), 0x1F20);
  EXPECT_EQ(TextCell(3, 6), 0x0733);
  EXPECT_EQ(RowText(4, 0, 10), "4444444444");

  // Down two rows over the whole width of rows 0-4.
  Int10(Regs(0x0702, 0x0700, 0x0000, 0x044F));
  EXPECT_EQ(RowText(0, 0, 10), "          ");
  EXPECT_EQ(RowText(2, 0, 10), "0000000000");
  EXPECT_EQ(RowText(4, 0, 10), "2233332222");

  // AL = 0 clears the window; corners past the screen are clipped to it.
  Int10(Regs(0x0600, 0x4E00, 0x0200, 0x30FF));
  EXPECT_EQ(RowText(1, 0, 10), "          ");
  for (int row = 2; row < 25; ++row) {
    EXPECT_EQ(TextCell(row, 0), 0x4E20) << row;
    EXPECT_EQ(TextCell(row, 79), 0x4E20) << row;
  }
}

TEST_F(TextServices, AComposedFrameShowsTheEightBySixteenGlyphInTheAttributesColours) {
  Int10(Regs(0x0920, 0x001E, 1));  // cell 0,0: yellow on blue
  Teletype("A");                   // keeps the attribute; the cursor moves on to column 1
  pc::Frame frame;
  machine.vga.Compose(frame);
  ASSERT_TRUE(frame.text);
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);

  const uint8_t glyph_a[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                               0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  const uint8_t yellow = frame.at(2, 7);  // a lit dot of the crossbar
  const uint8_t blue = frame.at(0, 0);
  EXPECT_EQ(frame.palette[yellow].red, 0x3F);
  EXPECT_EQ(frame.palette[yellow].green, 0x3F);
  EXPECT_EQ(frame.palette[yellow].blue, 0x15);
  EXPECT_EQ(frame.palette[blue].red, 0x00);
  EXPECT_EQ(frame.palette[blue].green, 0x00);
  EXPECT_EQ(frame.palette[blue].blue, 0x2A);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool lit = x < 8 && (glyph_a[y] & (0x80 >> x));
      EXPECT_EQ(frame.at(x, y), lit ? yellow : blue) << x << "," << y;
    }
  }
  const uint8_t black = frame.at(9 * 5, 0);  // a blank cell in grey on black
  EXPECT_EQ(frame.palette[black].red + frame.palette[black].green + frame.palette[black].blue, 0);
}

}  // namespace
}  // namespace kaax_test

namespace kaax_test {
namespace {

using GraphicsCharacters = MachineTest;

// The 8x8 cell at character row `row`, column `column` of mode 13h, lit where a pixel is not 0.
std::array<uint8_t, 8> CellBits(int row, int column, uint8_t colour) {
  std::array<uint8_t, 8> bits{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t pixel =
          platform::PeekByte(0xA000, static_cast<uint16_t>((row * 8 + y) * 320 + column * 8 + x));
      EXPECT_TRUE(pixel == 0 || pixel == colour) << x << "," << y;
      if (pixel != 0) bits[y] = static_cast<uint8_t>(bits[y] | (0x80 >> x));
    }
  }
  return bits;
}

TEST_F(GraphicsCharacters, Mode13hDrawsThe8x8GlyphsInTheColourOfBlAndReadsThemBack) {
  Int10Ax(0x0013);
  Int10(Regs(0x0E41, 0x000C));  // teletype 'A' in colour 0Ch
  const std::array<uint8_t, 8> glyph_a = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
  EXPECT_EQ(CellBits(0, 0, 0x0C), glyph_a);
  EXPECT_EQ(Int10(Regs(0x0300)).dx, 0x0001);

  machine.video_bios.SetCursor(0, 0);
  EXPECT_EQ(Int10Ax(0x0800).al(), 0x41);

  // Past the last of 25 rows the picture moves up by one 8-pixel row.
  machine.video_bios.SetCursor(24, 39);
  Int10(Regs(0x0E42, 0x000C));
  EXPECT_EQ(Int10(Regs(0x0300)).dx, 0x1800);
  EXPECT_EQ(CellBits(23, 39, 0x0C),
            (std::array<uint8_t, 8>{0xFC, 0x66, 0x66, 0x7C, 0x66, 0x66, 0xFC, 0x00}));
  EXPECT_EQ(CellBits(0, 0, 0x0C), (std::array<uint8_t, 8>{})) << "row 0 scrolled away";
}

}  // namespace
}  // namespace kaax_test
