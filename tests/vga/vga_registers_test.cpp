// The VGA's registers as a program reaches them: index and data ports, 16-bit writes, read-back,
// the attribute controller's flip-flop, the CRTC's split fields and the DAC's transfers.
#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "platform/platform.h"
#include "vga_test_support.h"

namespace kaax_test {
namespace {

using platform::InPort;
using platform::OutPort;

class VgaRegisters : public MachineTest {
 protected:
  VgaRegisters() { UnprotectCrtc(); }
};

struct IndexedCase {
  uint16_t index_port;
  uint8_t index;
  uint8_t written;
  uint8_t read_back;  // what the data port returns: unused bits read as 0
};

const IndexedCase kIndexedCases[] = {
    {0x3C4, 0x02, 0xFF, 0x0F},  // map mask: bits 4-7 ignored
    {0x3C4, 0x04, 0x0E, 0x0E},  // memory mode: chain 4, odd/even off, extended
    {0x3C4, 0x01, 0x21, 0x21},  // clocking mode: screen off, 8-dot
    {0x3CE, 0x03, 0x1B, 0x1B},  // data rotate: xor, rotate 3
    {0x3CE, 0x04, 0x03, 0x03},  // read map select
    {0x3CE, 0x05, 0x4B, 0x4B},  // graphics mode: 256-colour, read mode 1, write mode 3
    {0x3CE, 0x06, 0x05, 0x05},  // misc: graphics, A000h 64 KiB
    {0x3CE, 0x08, 0x5A, 0x5A},  // bit mask
    {0x3D4, 0x0C, 0x40, 0x40},  // start address high
    {0x3D4, 0x0D, 0x20, 0x20},  // start address low
    {0x3D4, 0x13, 0x28, 0x28},  // offset
    {0x3D4, 0x14, 0x5F, 0x5F},  // underline location with double-word and count-by-four
    {0x3D4, 0x17, 0xE3, 0xE3},  // mode control with byte mode
    {0x3D4, 0x09, 0xC1, 0xC1},  // max scan line: double scan, line compare bit 9, 2 lines
    {0x3D4, 0x07, 0xFF, 0xFF},  // overflow: every bit lands in some count and comes back
};

TEST_F(VgaRegisters, ReadBackThroughIndexAndDataPortsBothByteAndWordWrites) {
  for (const IndexedCase& c : kIndexedCases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "port " << c.index_port << " index " << int(c.index));
    OutPort(c.index_port, c.index);
    OutPort(static_cast<uint16_t>(c.index_port + 1), c.written);
    EXPECT_EQ(InPort(static_cast<uint16_t>(c.index_port + 1)), c.read_back);
    OutPort(c.index_port, c.index);
    OutPort(static_cast<uint16_t>(c.index_port + 1), 0);
    WriteIndexed(c.index_port, c.index, c.written);
    EXPECT_EQ(InPort(c.index_port), c.index) << "the index port reads back its index";
    EXPECT_EQ(InPort(static_cast<uint16_t>(c.index_port + 1)), c.read_back);
  }
}

// Every register of every indexed unit holds exactly the bits the card has: all ones read back
// as its bits, all zeros as zero; an index past the last register reads open bus.
struct UnitBits {
  const char* unit;
  uint16_t index_port;
  std::vector<uint8_t> bits;  // by index, from 0
  uint8_t first_missing;      // the first index without a register
};

const UnitBits kUnitBits[] = {
    {"sequencer", 0x3C4, {0x03, 0xFF, 0x0F, 0x3F, 0x0E}, 0x05},
    {"graphics", 0x3CE, {0x0F, 0x0F, 0x0F, 0x1F, 0x03, 0x7B, 0x0F, 0x0F, 0xFF}, 0x09},
    {"crtc",
     0x3D4,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x3F, 0x7F, 0xFF,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF},
     0x19},
};

TEST_F(VgaRegisters, EachRegisterHoldsExactlyTheBitsOfTheCard) {
  for (const UnitBits& unit : kUnitBits) {
    for (uint8_t index = 0; index < unit.bits.size(); ++index) {
      SCOPED_TRACE(testing::Message() << unit.unit << " index " << int(index));
      if (unit.index_port == 0x3D4 && index == 0x11) continue;  // its protect bit, below
      WriteIndexed(unit.index_port, index, 0xFF);
      EXPECT_EQ(ReadIndexed(unit.index_port, index), unit.bits[index]);
      WriteIndexed(unit.index_port, index, 0x00);
      EXPECT_EQ(ReadIndexed(unit.index_port, index), 0x00);
    }
    EXPECT_EQ(ReadIndexed(unit.index_port, unit.first_missing), 0xFF) << unit.unit;
  }
  WriteIndexed(0x3D4, 0x11, 0x7F);
  EXPECT_EQ(ReadIndexed(0x3D4, 0x11), 0x7F) << "vertical retrace end holds all its bits";
}

TEST_F(VgaRegisters, AttributeRegistersHoldTheirBitsAndTheIndexItsPaletteSourceBit) {
  const auto attribute_bits = [](uint8_t index) -> uint8_t {
    if (index < 0x10) return 0x3F;
    if (index == 0x10) return 0xEF;
    return index == 0x11 ? 0xFF : 0x0F;
  };
  for (uint8_t index = 0; index <= 0x15; ++index) {
    SCOPED_TRACE(testing::Message() << "attribute index " << int(index));
    InPort(0x3DA);
    OutPort(0x3C0, index);
    OutPort(0x3C0, 0xFF);
    OutPort(0x3C0, index);
    EXPECT_EQ(InPort(0x3C1), index == 0x15 ? 0xFF : attribute_bits(index));
  }
  InPort(0x3DA);
  OutPort(0x3C0, 0xF3);  // bits 6 and 7 of the index are not held
  EXPECT_EQ(InPort(0x3C0), 0x33);
  OutPort(0x3C2, 0xFF);
  EXPECT_EQ(InPort(0x3CC), 0xEF) << "misc output holds all but bit 4";
  OutPort(0x3C2, 0x63);
}

TEST_F(VgaRegisters, CrtcSplitsTheVerticalCountsOverTheOverflowRegisters) {
  WriteIndexed(0x3D4, 0x11, 0x0E);
  WriteIndexed(0x3D4, 0x06, 0xBF);
  WriteIndexed(0x3D4, 0x07, 0x1F);
  WriteIndexed(0x3D4, 0x10, 0x9C);
  WriteIndexed(0x3D4, 0x12, 0x8F);
  WriteIndexed(0x3D4, 0x09, 0x41);
  const auto& crtc = machine.vga.crtc;
  EXPECT_EQ(crtc.vertical_total(), 0x1BF);
  EXPECT_EQ(crtc.vertical_retrace_start(), 0x19C);
  EXPECT_EQ(crtc.vertical_display_end(), 0x18F);
  EXPECT_EQ(crtc.line_compare() & 0x300, 0x300) << "bit 8 from 07h bit 4, bit 9 from 09h bit 6";
  EXPECT_EQ(crtc.maximum_scan_line(), 1);
}

TEST_F(VgaRegisters, CrtcProtectBitGuardsTheTimingRegistersButNotLineCompareBit8) {
  WriteIndexed(0x3D4, 0x00, 0x5F);
  WriteIndexed(0x3D4, 0x07, 0x00);
  WriteIndexed(0x3D4, 0x11, 0x8E);  // protect on
  WriteIndexed(0x3D4, 0x00, 0x12);
  WriteIndexed(0x3D4, 0x07, 0x10);
  EXPECT_EQ(ReadIndexed(0x3D4, 0x00), 0x5F);
  EXPECT_EQ(ReadIndexed(0x3D4, 0x07), 0x10);
  WriteIndexed(0x3D4, 0x11, 0x0E);  // protect off
  WriteIndexed(0x3D4, 0x00, 0x12);
  EXPECT_EQ(ReadIndexed(0x3D4, 0x00), 0x12);
}

TEST_F(VgaRegisters, CrtcAnswersOnlyAtTheAddressThatMiscOutputSelects) {
  OutPort(0x3C2, 0x63);
  WriteIndexed(0x3D4, 0x13, 0x28);
  EXPECT_EQ(ReadIndexed(0x3B4, 0x13), 0xFF) << "mono ports are open bus with colour addressing";
  OutPort(0x3C2, 0x62);
  EXPECT_EQ(ReadIndexed(0x3B4, 0x13), 0x28);
  EXPECT_EQ(InPort(0x3CC), 0x62);
}

TEST_F(VgaRegisters, AttributeFlipFlopAlternatesAndA3DAReadResetsIt) {
  InPort(0x3DA);
  OutPort(0x3C0, 0x13);  // index 13h, palette address source clear
  OutPort(0x3C0, 0x04);  // data: panning 4
  EXPECT_EQ(machine.vga.attribute.pel_panning(), 4);
  EXPECT_FALSE(machine.vga.attribute.palette_address_source());
  OutPort(0x3C0, 0x20);  // index again: bit 5 set, index 0
  EXPECT_TRUE(machine.vga.attribute.palette_address_source());
  EXPECT_EQ(InPort(0x3C0), 0x20) << "the index port reads back index and bit 5";
  InPort(0x3DA);         // back to the index state in the middle of a pair
  OutPort(0x3C0, 0x33);  // so this is an index (13h with bit 5), not data
  OutPort(0x3C0, 0x06);
  EXPECT_EQ(machine.vga.attribute.pel_panning(), 6);
  EXPECT_EQ(machine.vga.attribute.palette(0), 0) << "nothing reached palette register 0";
  EXPECT_EQ(InPort(0x3C1), 0x06);
}

TEST_F(VgaRegisters, DacTakesAnEntryOnItsThirdComponentAndAutoIncrements) {
  OutPort(0x3C8, 0xFF);
  for (int v : {1, 2, 3, 4, 5, 6}) OutPort(0x3C9, static_cast<uint8_t>(v));
  EXPECT_EQ(machine.vga.dac.colours[255].blue, 3);
  EXPECT_EQ(machine.vga.dac.colours[0].red, 4) << "the write index wraps from 255 to 0";
  OutPort(0x3C8, 0x10);
  OutPort(0x3C9, 0x7F);  // 6 bits kept
  OutPort(0x3C9, 9);
  EXPECT_EQ(machine.vga.dac.colours[0x10].red, 0) << "two of three components change nothing yet";
  OutPort(0x3C9, 10);
  EXPECT_EQ(InPort(0x3C7), 0x00);
  OutPort(0x3C7, 0x10);
  EXPECT_EQ(InPort(0x3C7), 0x03);
  EXPECT_EQ(InPort(0x3C9), 0x3F);
  EXPECT_EQ(InPort(0x3C9), 9);
  EXPECT_EQ(InPort(0x3C9), 10);
  EXPECT_EQ(InPort(0x3C9), 0) << "the read index moved on to entry 11h";
}

}  // namespace
}  // namespace kaax_test
