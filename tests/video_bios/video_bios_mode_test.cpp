// Mode sets through INT 10h AH=00h: the registers a VGA BIOS loads for modes 03h and 13h read
// back through the ports, display memory cleared or kept and the data area (the 70 Hz timing
// they give is the VGA timing test's).
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "plane_bytes.h"
#include "platform/pc/vga/ports.h"
#include "video_bios_support.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;

// What a mode set loads, read back through the ports: the miscellaneous output, then the
// sequencer, CRTC, graphics and attribute registers in index order. The values themselves are
// held to DOSBox's and QEMU's video BIOSes by the probe's tests; here, that they do not depend
// on the mode before.
std::vector<uint8_t> ModeRegisters() {
  // The miscellaneous output register has no index, so it is read straight from a port of its own.
  std::vector<uint8_t> registers{platform::InPort(MiscOutputReadPort)};
  // The loop bounds are the register counts: sequencer 0 to 4, CRTC 0 to 18h, graphics 0 to 8 and
  // attribute 0 to 14h. With the miscellaneous output that makes 1 + 5 + 25 + 9 + 21 = 61 bytes in
  // a fixed order, so two results can be compared as whole vectors.
  for (uint8_t i = 0; i < 5; ++i) registers.push_back(ReadRegister(SequencerIndexPort, i));
  for (uint8_t i = 0; i < 25; ++i) registers.push_back(ReadRegister(CrtcIndexColourPort, i));
  for (uint8_t i = 0; i < 9; ++i) registers.push_back(ReadRegister(GraphicsIndexPort, i));
  for (uint8_t i = 0; i < 21; ++i) registers.push_back(ReadAttribute(i));
  return registers;
}

using ModeSetTest = MachineTest;

// Each target mode is set once from 03h and once from 13h, and the two register dumps must be
// equal. A register that the mode set forgot to load would keep the value of the mode before and
// make them differ. The pairs include setting a mode over itself.
TEST_F(ModeSetTest, LoadsTheSameRegistersOfEachModeFromEitherModeBefore) {
  for (const uint8_t mode : {uint8_t{0x03}, uint8_t{0x13}}) {
    std::vector<std::vector<uint8_t>> after_each;
    for (const uint8_t from : {uint8_t{0x03}, uint8_t{0x13}}) {
      SCOPED_TRACE(testing::Message() << "mode " << int{from} << " -> " << int{mode});
      Int10Ax(from);
      Int10Ax(mode);
      after_each.push_back(ModeRegisters());
      // The pel mask is not part of the register dump, so it is checked here.
      EXPECT_EQ(platform::InPort(DacPelMaskPort), 0xFF) << "pel mask";
      // The set ends with the screen on: palette address source set in the index.
      platform::InPort(InputStatus1ColourPort);
      EXPECT_TRUE(machine.vga.attribute.palette_address_source());
      EXPECT_EQ(platform::PeekByte(0x0040, 0x0049), mode);
    }
    // Entry 0 is the dump taken coming from mode 03h, entry 1 the one coming from 13h.
    EXPECT_EQ(after_each[0], after_each[1]) << "mode " << int{mode};
  }
}

// One marked memory image goes through two sets of mode 13h: first with bit 7, which must keep it,
// then without, which must clear it. The order matters, as the clearing set destroys the marks.
TEST_F(ModeSetTest, Mode13hClearsAllFourPlanesUnlessBit7IsSet) {
  Int10Ax(0x13);
  // F9FFh is the last of the 320 * 200 = 64000 pixels and FFFFh the last byte of the window, so
  // the marks lie both in the visible picture and past it.
  for (uint16_t offset : std::initializer_list<uint16_t>{0x0000, 0x1234, 0xF9FF, 0xFFFF})
    platform::PokeByte(0xA000, offset, 0x5A);
  machine.vga.planes.SetByte(3, 0xFFFF, 0x77);  // beyond what the chained window reaches

  Int10Ax(0x93);  // bit 7: keep memory
  EXPECT_EQ(platform::PeekByte(0xA000, 0x1234), 0x5A);
  EXPECT_EQ(machine.vga.planes.Byte(3, 0xFFFF), 0x77);
  EXPECT_EQ(platform::PeekByte(0x0040, 0x0049), 0x13) << "the mode number without bit 7";
  EXPECT_EQ(Int10Ax(0x0F00).al(), 0x93) << "get mode reports the kept memory in bit 7";

  Int10Ax(0x13);
  // The planes are copied from the device itself, because the chained window at A000h shows just
  // part of them.
  for (int p = 0; p < 4; ++p) {
    const PlaneBytes plane = CopyPlane(machine.vga.planes, p);
    EXPECT_TRUE(std::all_of(plane.begin(), plane.end(), [](uint8_t b) { return b == 0; }));
  }
  EXPECT_EQ(Int10Ax(0x0F00).al(), 0x13);
}

// The test starts in the mode 3 of power-on, so the two cells can be written without a mode set
// first.
TEST_F(ModeSetTest, Mode3FillsTheTextBufferWithGreyBlanksUnlessBit7IsSet) {
  platform::PokeWord(0xB800, 0, 0x1E41);
  // The offset is 2 * 1999 = 3998, the last cell of the screen: row 24, column 79.
  platform::PokeWord(0xB800, 2 * (80 * 25 - 1), 0x4F42);
  Int10Ax(0x83);
  EXPECT_EQ(TextCell(0, 0), 0x1E41);
  EXPECT_EQ(TextCell(24, 79), 0x4F42);

  // The same mode without bit 7 must overwrite both marked cells along with the rest: 0720h is a
  // space (20h) in attribute 07h.
  Int10Ax(0x03);
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column)
      ASSERT_EQ(TextCell(row, column), 0x0720) << row << "," << column;
  }
}

// Mode 13h comes first because its set clears all four planes, the font of the power-on mode
// included. The glyphs found afterwards must therefore come from the mode 3 set.
TEST_F(ModeSetTest, Mode3LoadsThe8x16FontIntoPlane2AtMap0) {
  Int10Ax(0x13);
  Int10Ax(0x03);
  const PlaneBytes plane2 = CopyPlane(machine.vga.planes, 2);
  const uint8_t glyph_a[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                               0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  // A glyph has a slot of 32 bytes in plane 2 whatever its height, so 'A' (41h = 65) starts at 65
  // * 32 = 2080. The 8x16 font fills the first 16 bytes, and the other 16 must be 0.
  for (int row = 0; row < 16; ++row) EXPECT_EQ(plane2[0x41 * 32 + row], glyph_a[row]) << row;
  for (int row = 16; row < 32; ++row) EXPECT_EQ(plane2[0x41 * 32 + row], 0) << row;
  EXPECT_EQ(ReadRegister(SequencerIndexPort, 0x03), 0x00)
      << "character map select: map 0 for both fonts";
}

TEST_F(ModeSetTest, LoadsTheDefaultColoursOfEachMode) {
  struct ColourCase {
    uint8_t mode, index, red, green, blue;
  };
  // The same colour can sit at different indexes: brown (2Ah, 15h, 00h) is register 14h in mode
  // 03h but 06h in mode 13h. The mode 03h rows also show that register 40h, just past the first
  // 64, is black.
  const ColourCase cases[] = {
      {0x03, 0x00, 0x00, 0x00, 0x00}, {0x03, 0x07, 0x2A, 0x2A, 0x2A},
      {0x03, 0x14, 0x2A, 0x15, 0x00}, {0x03, 0x3F, 0x3F, 0x3F, 0x3F},
      {0x03, 0x40, 0x00, 0x00, 0x00}, {0x13, 0x06, 0x2A, 0x15, 0x00},
      {0x13, 0x0F, 0x3F, 0x3F, 0x3F}, {0x13, 0x17, 0x18, 0x18, 0x18},
      {0x13, 0x20, 0x00, 0x00, 0x3F}, {0x13, 0x28, 0x3F, 0x00, 0x00},
      {0x13, 0x37, 0x00, 0x10, 0x3F}, {0x13, 0x38, 0x1F, 0x1F, 0x3F},
      {0x13, 0x68, 0x00, 0x00, 0x1C}, {0x13, 0xD0, 0x10, 0x08, 0x08},
      {0x13, 0xF7, 0x0B, 0x0C, 0x10}, {0x13, 0xF8, 0x00, 0x00, 0x00},
  };
  for (const ColourCase& c : cases) {
    Int10Ax(c.mode);
    platform::OutPort(DacReadIndexPort, c.index);
    // The data port gives red, green and blue on successive reads, so the order of these
    // declarators matters; they are evaluated left to right.
    const uint8_t red = platform::InPort(DacDataPort), green = platform::InPort(DacDataPort),
                  blue = platform::InPort(DacDataPort);
    EXPECT_EQ((std::array<uint8_t, 3>{red, green, blue}),
              (std::array<uint8_t, 3>{c.red, c.green, c.blue}))
        << "mode " << int{c.mode} << " colour " << int{c.index};
  }
}

TEST_F(ModeSetTest, RecordsTheModeInTheBiosDataArea) {
  struct DataCase {
    uint8_t mode;
    uint16_t columns, page_size, cursor_shape;
    uint8_t mode_select, last_row;
    uint16_t character_height;
  };
  // The page size of mode 13h is the whole picture, 320 * 200 = FA00h bytes. In mode 03h it is
  // 1000h = 4096, a little more than the 80 * 25 * 2 = 4000 bytes of cells. The last row is the
  // row count less one.
  const DataCase cases[] = {
      {0x13, 40, 0xFA00, 0x0000, 0x09, 24, 8},
      {0x03, 80, 0x1000, 0x0607, 0x29, 24, 16},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(int{c.mode});
    platform::PokeWord(0x0040, 0x004E, 0x4000);  // a scroll left the display start elsewhere
    platform::PokeWord(0x0040, 0x0050, 0x0C22);  // and the cursor of page 0 at row 12
    // With the active page also moved off 0, the zeros expected below must have been written by
    // the mode set and cannot be left over.
    platform::PokeByte(0x0040, 0x0062, 3);
    Int10Ax(c.mode);
    EXPECT_EQ(platform::PeekByte(0x0040, 0x0049), c.mode);
    EXPECT_EQ(platform::PeekWord(0x0040, 0x004A), c.columns);
    EXPECT_EQ(platform::PeekWord(0x0040, 0x004C), c.page_size);
    EXPECT_EQ(platform::PeekWord(0x0040, 0x004E), 0);
    EXPECT_EQ(platform::PeekWord(0x0040, 0x0050), 0);
    EXPECT_EQ(platform::PeekWord(0x0040, 0x0060), c.cursor_shape);
    EXPECT_EQ(platform::PeekByte(0x0040, 0x0062), 0);
    EXPECT_EQ(platform::PeekWord(0x0040, 0x0063), CrtcIndexColourPort);
    EXPECT_EQ(platform::PeekByte(0x0040, 0x0065), c.mode_select);
    EXPECT_EQ(platform::PeekByte(0x0040, 0x0084), c.last_row);
    EXPECT_EQ(platform::PeekWord(0x0040, 0x0085), c.character_height);
    // Get mode must agree with the data area: mode in AL, columns in AH and active page in BH.
    const platform::Registers mode = Int10Ax(0x0F00);
    EXPECT_EQ(mode.al(), c.mode);
    EXPECT_EQ(mode.ah(), c.columns);
    EXPECT_EQ(mode.bh(), 0);
  }
}

// Mode 13h is set once, before the loop, so each refused number is checked against the same state:
// AX returned as passed, the mode byte, the chain 4 bit and a marked pixel.
TEST_F(ModeSetTest, IgnoresModesItDoesNotSet) {
  Int10Ax(0x13);
  platform::PokeByte(0xA000, 100, 9);
  for (uint16_t ax : std::initializer_list<uint16_t>{0x0012, 0x0007, 0x0000, 0x007F}) {
    const platform::Registers after = Int10Ax(ax);
    EXPECT_EQ(after.ax, ax);
    EXPECT_EQ(platform::PeekByte(0x0040, 0x0049), 0x13);
    EXPECT_EQ(ReadRegister(SequencerIndexPort, 0x04), 0x0E) << "still chain 4";
    EXPECT_EQ(platform::PeekByte(0xA000, 100), 9) << "memory untouched";
  }
}

// No mode is set here: what is checked is the state the fixture hands to a test. The cursor is
// checked both as the BIOS reports it and in the CRTC's location registers 0Eh and 0Fh.
TEST_F(ModeSetTest, PowerOnLeavesMode3WithTheCursorTopLeft) {
  EXPECT_EQ(platform::PeekByte(0x0040, 0x0049), 0x03);
  EXPECT_EQ(machine.video_bios.mode(), 0x03);
  EXPECT_EQ(TextCell(0, 0), 0x0720);
  const platform::Registers cursor = Int10(Regs(0x0300, 0x0000));
  EXPECT_EQ(cursor.dx, 0x0000);
  EXPECT_EQ(cursor.cx, 0x0607);
  EXPECT_EQ(ReadRegister(CrtcIndexColourPort, 0x0E), 0x00);
  EXPECT_EQ(ReadRegister(CrtcIndexColourPort, 0x0F), 0x00);
}

}  // namespace
}  // namespace kaax_test
