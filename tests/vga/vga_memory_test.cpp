// Display memory through the CPU window: the four write modes with set/reset, rotation, the
// logical operations, bit mask and map mask; latches; read modes 0 and 1; the addressing modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "machine_fixture.h"
#include "platform/platform.h"
#include "vga_test_support.h"

namespace kaax_test {
namespace {

using platform::PeekByte;
using platform::PokeByte;

// Segment at which SetPlanarMemory maps the display memory. The odd/even test moves the mapping to
// B800h and then uses that segment instead.
constexpr uint16_t Window = 0xA000;

// Gives the tests two routes to display memory: the CPU window, where the registers under test
// apply, and direct plane access for planting and checking bytes.
class VgaMemory : public MachineTest {
 protected:
  // Data rotate, set/reset, enable set/reset and read map select are not written by
  // SetPlanarMemory, so a test that varies them has to write them itself. The zero fill comes
  // second and lets later checks tell an untouched byte from a stored one.
  VgaMemory() {
    SetPlanarMemory();
    machine.vga.planes.Fill(0);  // whatever the mode set left
  }
  // Reads the plane itself, so map mask, read mode and addressing mode have no say in the result.
  uint8_t Byte(int p, uint32_t offset) const { return machine.vga.planes.Byte(p, offset); }
  void SetByte(int p, uint32_t offset, uint8_t value) {
    machine.vga.planes.SetByte(p, offset, value);
  }
  std::array<uint8_t, 4> Latches() const {
    const pc::vga::Planes& planes = machine.vga.planes;
    return {planes.Latch(0), planes.Latch(1), planes.Latch(2), planes.Latch(3)};
  }
};

struct WriteCase {
  const char* what;
  uint8_t mode;    // graphics mode register (05h)
  // Bits 0-2 are the rotate count and bits 3-4 the operation with the latches: 08h is and, 10h is
  // or, 18h is xor.
  uint8_t rotate;  // data rotate register (03h)
  // The bit mask has one bit per pixel of the byte; the other three have one bit per plane, bit 0
  // for plane 0.
  uint8_t set_reset, enable_set_reset, bit_mask, map_mask;
  uint8_t written;
  std::array<uint8_t, 4> before;  // each plane's byte, also what the latches load
  std::array<uint8_t, 4> after;
};

// Rows follow the field order of WriteCase. In the mode 0 bit mask row, plane 0 gets (AAh & F0h) |
// (0Fh & 0Fh) = AFh. Rotating 81h right by 2 gives 60h. In the mode 3 row the effective mask is
// 3Ch & F0h = 30h, and set/reset 06h selects planes 1 and 2: plane 0 clears those bits of FFh to
// CFh, plane 1 sets them in 00h to 30h, although enable set/reset is 0.
const WriteCase kWriteCases[] = {
    {"mode 0 stores the byte in the enabled planes",
     0x00,
     0x00,
     0,
     0,
     0xFF,
     0x05,
     0x3C,
     {1, 2, 3, 4},
     {0x3C, 2, 0x3C, 4}},
    {"mode 0 set/reset replaces the data of the enabled planes",
     0x00,
     0x00,
     0x0A,
     0x03,
     0xFF,
     0x0F,
     0x3C,
     {1, 2, 3, 4},
     {0x00, 0xFF, 0x3C, 0x3C}},
    {"mode 0 bit mask keeps the latched bits",
     0x00,
     0x00,
     0,
     0,
     0xF0,
     0x0F,
     0xAA,
     {0x0F, 0x0F, 0xFF, 0x00},
     {0xAF, 0xAF, 0xAF, 0xA0}},
    {"mode 0 rotates right before the operation",
     0x00,
     0x02,
     0,
     0,
     0xFF,
     0x0F,
     0x81,
     {0, 0, 0, 0},
     {0x60, 0x60, 0x60, 0x60}},
    {"mode 0 and with the latches",
     0x00,
     0x08,
     0,
     0,
     0xFF,
     0x0F,
     0xF0,
     {0xFF, 0x3C, 0x00, 0x81},
     {0xF0, 0x30, 0x00, 0x80}},
    {"mode 0 or with the latches",
     0x00,
     0x10,
     0,
     0,
     0xFF,
     0x0F,
     0xF0,
     {0x0F, 0x3C, 0x00, 0x81},
     {0xFF, 0xFC, 0xF0, 0xF1}},
    {"mode 0 xor with the latches",
     0x00,
     0x18,
     0,
     0,
     0xFF,
     0x0F,
     0xFF,
     {0x0F, 0x3C, 0x00, 0x81},
     {0xF0, 0xC3, 0xFF, 0x7E}},
    {"mode 1 copies the latches, ignoring the byte and the bit mask",
     0x01,
     0x00,
     0,
     0,
     0x00,
     0x0F,
     0x55,
     {9, 8, 7, 6},
     {9, 8, 7, 6}},
    {"mode 2 expands bit p of the byte over plane p",
     0x02,
     0x00,
     0,
     0,
     0xFF,
     0x0F,
     0x05,
     {1, 2, 3, 4},
     {0xFF, 0x00, 0xFF, 0x00}},
    {"mode 2 through the bit mask",
     0x02,
     0x00,
     0,
     0,
     0x0F,
     0x0F,
     0x09,
     {0x11, 0x22, 0x33, 0x44},
     {0x1F, 0x20, 0x30, 0x4F}},
    {"mode 3 masks set/reset with the rotated byte and the bit mask",
     0x03,
     0x00,
     0x06,
     0,
     0xF0,
     0x0F,
     0x3C,
     {0xFF, 0x00, 0x00, 0xFF},
     {0xCF, 0x30, 0x30, 0xCF}},
};

TEST_F(VgaMemory, EachWriteModeGivesThePlaneBytesOfItsCase) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    constexpr uint16_t address = 0x1234;
    // The planes must be filled before the read below, because the latches take their contents at
    // the read and do not follow later changes.
    for (int p = 0; p < 4; ++p) SetByte(p, address, c.before[p]);
    WriteIndexed(0x3CE, 0x05, 0x00);
    PeekByte(Window, address);  // loads the latches
    // Every register that a case varies is written again here, so no row inherits a setting from
    // the row before it.
    WriteIndexed(0x3CE, 0x05, c.mode);
    WriteIndexed(0x3CE, 0x03, c.rotate);
    WriteIndexed(0x3CE, 0x00, c.set_reset);
    WriteIndexed(0x3CE, 0x01, c.enable_set_reset);
    WriteIndexed(0x3CE, 0x08, c.bit_mask);
    WriteIndexed(0x3C4, 0x02, c.map_mask);
    PokeByte(Window, address, c.written);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(Byte(p, address), c.after[p]) << "plane " << p;
  }
}

// The pixel path's plain write is chosen once its registers are written: each of them, set
// on its own from the plain state, turns a write away from it, and set back, returns to it.
struct PlainWriteBreaker {
  const char* what;
  uint8_t index;  // a graphics controller register
  uint8_t value;
  uint8_t plain;  // its value in the plain state
  uint8_t after;  // plane 0's byte after writing 3Ch over C3h with the latches loaded
};

const PlainWriteBreaker kPlainWriteBreakers[] = {
    {"set/reset enabled for plane 0 (set/reset 0)", 0x01, 0x01, 0x00, 0x00},
    {"rotate by 4", 0x03, 0x04, 0x00, 0xC3},
    {"logical operation xor", 0x03, 0x18, 0x00, 0xFF},
    {"write mode 1: the latches", 0x05, 0x41, 0x40, 0xC3},
    {"write mode 2: bit 0 of the byte to every bit", 0x05, 0x42, 0x40, 0x00},
    {"bit mask keeps the low nibble", 0x08, 0xF0, 0xFF, 0x33},
};

TEST_F(VgaMemory, EachRegisterOfThePlainWriteTakesEffectAtItsOwnWrite) {
  constexpr uint16_t address = 0x0200;
  for (const PlainWriteBreaker& c : kPlainWriteBreakers) {
    SCOPED_TRACE(c.what);
    WriteIndexed(0x3CE, 0x00, 0x00);
    WriteIndexed(0x3CE, c.index, c.value);
    SetByte(0, address, 0xC3);
    PeekByte(Window, address);
    PokeByte(Window, address, 0x3C);
    EXPECT_EQ(Byte(0, address), c.after);
    WriteIndexed(0x3CE, c.index, c.plain);
    PokeByte(Window, address, 0x5A);
    EXPECT_EQ(Byte(0, address), 0x5A) << "back to the plain write";
  }
}

TEST_F(VgaMemory, WriteMode1CopiesTheLatchesOfTheLastReadToAnotherAddress) {
  // A different value in each plane shows a latch that ends up in the wrong plane.
  for (int p = 0; p < 4; ++p) SetByte(p, 100, static_cast<uint8_t>(0x10 + p));
  // Write mode 1 in the low two bits; 40h keeps the 256-colour shifting that SetPlanarMemory
  // chose.
  WriteIndexed(0x3CE, 0x05, 0x41);
  PeekByte(Window, 100);
  // The 0 written is ignored in this mode. Since the destination also starts as 0, only the
  // latches can supply the expected 10h to 13h.
  PokeByte(Window, 200, 0);
  PokeByte(Window, 201, 0);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(Byte(p, 200), 0x10 + p);
    EXPECT_EQ(Byte(p, 201), 0x10 + p) << "the latches hold until the next read";
  }
}

// A block move through the window in write mode 1: each byte's read loads the latches that its
// write stores, so the block moves in all four planes.
TEST_F(VgaMemory, WriteMode1BlockMoveMovesEveryByteInAllFourPlanes) {
  for (int p = 0; p < 4; ++p) {
    // All twelve values differ, from 40h to 72h, so a swapped plane or offset shows up.
    for (uint32_t o = 0; o < 3; ++o) SetByte(p, 300 + o, static_cast<uint8_t>(0x40 + 16 * p + o));
  }
  WriteIndexed(0x3CE, 0x05, 0x41);
  // Reads and writes have to alternate byte by byte. Reading all three bytes first would leave
  // only the last latches, and plane 0 would receive 42h three times.
  platform::MoveBytes(Window, 300, Window, 500, 3);
  for (int p = 0; p < 4; ++p) {
    for (uint32_t o = 0; o < 3; ++o)
      EXPECT_EQ(Byte(p, 500 + o), 0x40 + 16 * p + o) << "plane " << p << " byte " << o;
  }
}

TEST_F(VgaMemory, ReadMode0ReturnsTheSelectedPlaneAndEveryReadLoadsAllLatches) {
  for (int p = 0; p < 4; ++p) SetByte(p, 7, static_cast<uint8_t>(0xA0 + p));
  for (uint8_t p = 0; p < 4; ++p) {
    WriteIndexed(0x3CE, 0x04, p);
    EXPECT_EQ(PeekByte(Window, 7), 0xA0 + p);
  }
  // The last read returned plane 3 alone, yet all four latches hold their plane's byte at that
  // address.
  EXPECT_EQ(Latches(), (std::array<uint8_t, 4>{0xA0, 0xA1, 0xA2, 0xA3}));
}

TEST_F(VgaMemory, ReadMode1MarksThePixelsOfTheCompareColourInTheCaredPlanes) {
  // Pixels (bit 7 leftmost) of colours 0..7 across planes 0-2, plane 3 all ones.
  SetByte(0, 0, 0x55);
  // Reading down the planes, bit 7 is 0,0,0 and bit 2 is 1,0,1, which is colour 5. With plane 3
  // added the pixels run from colour 8 to 15.
  SetByte(1, 0, 0x33);
  SetByte(2, 0, 0x0F);
  SetByte(3, 0, 0xFF);
  // Bit 3 selects read mode 1; the write mode stays 0.
  WriteIndexed(0x3CE, 0x05, 0x08);
  WriteIndexed(0x3CE, 0x02, 0x0D);  // colour 13: planes 0, 2, 3 set, plane 1 clear
  WriteIndexed(0x3CE, 0x07, 0x0F);
  EXPECT_EQ(PeekByte(Window, 0), 0x04) << "only the pixel of colour 5 (+ plane 3) matches";
  WriteIndexed(0x3CE, 0x07, 0x05);  // ignore planes 1 and 3
  // With only planes 0 and 2 compared, both must be 1. Colours 5 and 7 qualify, at bits 2 and 0,
  // hence 05h.
  EXPECT_EQ(PeekByte(Window, 0), 0x05);
  WriteIndexed(0x3CE, 0x07, 0x00);
  EXPECT_EQ(PeekByte(Window, 0), 0xFF) << "no plane cared for: everything matches";
}

TEST_F(VgaMemory, Chain4PicksThePlaneByTheLowAddressBitsAndPlanarModeByTheMapMask) {
  WriteIndexed(0x3C4, 0x04, 0x0E);  // chain 4
  // The low two address bits pick the plane and are cleared in the offset: address 5 stores 6 in
  // plane 1 at offset 4.
  for (uint16_t a = 0; a < 8; ++a) PokeByte(Window, a, static_cast<uint8_t>(a + 1));
  EXPECT_EQ(Byte(0, 0), 1);
  EXPECT_EQ(Byte(3, 0), 4);
  EXPECT_EQ(Byte(1, 4), 6);
  EXPECT_EQ(PeekByte(Window, 6), 7) << "reads follow the same plane choice";

  WriteIndexed(0x3C4, 0x04, 0x06);  // unchained: the address is the plane byte
  WriteIndexed(0x3C4, 0x02, 0x04);
  PokeByte(Window, 5, 0x99);
  EXPECT_EQ(Byte(2, 5), 0x99);
  // Still 0 from the constructor, because the chain 4 writes above reached only offsets 0 and 4.
  EXPECT_EQ(Byte(1, 5), 0) << "planes outside the map mask keep their byte";
}

TEST_F(VgaMemory, OddEvenSendsEvenAddressesToPlane0AndOddToPlane1InTheTextWindow) {
  WriteIndexed(0x3C4, 0x04, 0x02);  // odd/even on
  WriteIndexed(0x3C4, 0x02, 0x03);
  WriteIndexed(0x3CE, 0x05, 0x10);  // host odd/even for reads
  WriteIndexed(0x3CE, 0x06, 0x0E);  // B800h, chain odd/even, text
  // Addresses 10 and 11 share plane offset 10: the low bit picks the plane and is dropped from the
  // offset.
  PokeByte(0xB800, 10, 'A');
  PokeByte(0xB800, 11, 0x1F);
  EXPECT_EQ(Byte(0, 10), 'A');
  EXPECT_EQ(Byte(1, 10), 0x1F);
  EXPECT_EQ(PeekByte(0xB800, 11), 0x1F);
  EXPECT_EQ(PeekByte(0xA000, 0), 0xFF) << "A000h lies outside the B800h window: open bus";
}

TEST_F(VgaMemory, SegmentOffsetWrapsInsideTheSegmentAndLinearAddressesAliasTheWindow) {
  // The low byte goes to linear 1FFFFh and the high byte to 10000h, not to 20000h as a plain
  // linear increment would have it.
  platform::PokeWord(0x1000, 0xFFFF, 0xBEEF);
  EXPECT_EQ(platform::PeekByte(0x1000, 0xFFFF), 0xEF);
  EXPECT_EQ(platform::PeekByte(0x1000, 0x0000), 0xBE) << "the high byte wraps to offset 0";
  PokeByte(0xA400, 0x0001, 0x42);  // A400:0001 is A000:4001
  EXPECT_EQ(Byte(0, 0x4001), 0x42);
  PokeByte(0xFFFF, 0x0010, 0x77);  // 1 MiB wraps to linear 0
  EXPECT_EQ(platform::PeekByte(0x0000, 0x0000), 0x77);
}

// A block move is the byte loop it stands for: lowest offset first, each byte read before it is
// written, each offset wrapping inside its own segment.
TEST_F(VgaMemory, BlockMoveIsAForwardByteLoopWhoseOffsetsWrapInTheirSegments) {
  struct Cell {
    uint16_t segment, offset;
    uint8_t value;
  };
  struct MoveCase {
    const char* what;
    // Cells planted after the RAM is cleared; cells not listed are 0.
    std::vector<Cell> before;
    uint16_t source_segment, source_offset, destination_segment, destination_offset, count;
    // Only the listed cells are checked. Those expected to be 0 guard against bytes written too
    // far or without wrapping.
    std::vector<Cell> after;
  };
  const std::vector<Cell> ramp = {
      {0x2000, 0x100, 1}, {0x2000, 0x101, 2}, {0x2000, 0x102, 3}, {0x2000, 0x103, 4}};
  // In the overlapping case the 1 copied to offset 101h is read back as the next source byte, so
  // it spreads upwards. In the source wrap case the 99 at 3000:0000 is linear 30000h, just where
  // an unwrapped offset would read in place of 13. In the destination wrap case 5000:0000 plays
  // the same part for writes.
  const MoveCase cases[] = {
      {"from one segment to another",
       ramp,
       0x2000,
       0x100,
       0x3000,
       0x10,
       4,
       {{0x3000, 0x10, 1},
        {0x3000, 0x11, 2},
        {0x3000, 0x12, 3},
        {0x3000, 0x13, 4},
        {0x3000, 0x14, 0}}},
      {"overlapping upwards: the first byte repeats",
       ramp,
       0x2000,
       0x100,
       0x2000,
       0x101,
       3,
       {{0x2000, 0x100, 1}, {0x2000, 0x101, 1}, {0x2000, 0x102, 1}, {0x2000, 0x103, 1}}},
      {"the source wraps at FFFFh",
       {{0x2000, 0xFFFE, 11}, {0x2000, 0xFFFF, 12}, {0x2000, 0, 13}, {0x3000, 0, 99}},
       0x2000,
       0xFFFE,
       0x4000,
       0x20,
       3,
       {{0x4000, 0x20, 11}, {0x4000, 0x21, 12}, {0x4000, 0x22, 13}}},
      {"the destination wraps at FFFFh",
       ramp,
       0x2000,
       0x100,
       0x4000,
       0xFFFF,
       3,
       {{0x4000, 0xFFFF, 1},
        {0x4000, 0x0000, 2},
        {0x4000, 0x0001, 3},
        {0x5000, 0x0000, 0},
        {0x5000, 0x0001, 0}}},
      {"no bytes", ramp, 0x2000, 0x100, 0x3000, 0x10, 0, {{0x3000, 0x10, 0}}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ram = machine.memory.ram();
    // Has to run for each case, as the rows share segments and the expected zeros would otherwise
    // meet bytes left by an earlier move.
    std::fill(ram.begin() + 0x20000, ram.begin() + 0x60000, uint8_t{0});  // segments 2000h-5000h
    for (const Cell& b : c.before) PokeByte(b.segment, b.offset, b.value);
    platform::MoveBytes(c.source_segment, c.source_offset, c.destination_segment,
                        c.destination_offset, c.count);
    for (const Cell& b : c.after)
      EXPECT_EQ(PeekByte(b.segment, b.offset), b.value) << std::hex << b.segment << ":" << b.offset;
  }
}

}  // namespace
}  // namespace kaax_test
