// The unchained layout as the display leaves it: cleared planes, byte-per-plane addressing for
// the CPU and the display, pixel access on the draw page, page flips and retrace waits, and
// the colour registers and screen blanking through the video BIOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display_fixture.h"
#include "plane_bytes.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;  // the ports as the machine names them, apart from the intro

using platform::InPort;
using platform::OutPort;

class UnchainedDisplay : public DisplayTest {};

// ---- InitUnchained -------------------------------------------------------------------------

TEST(InitUnchained, ClearsEveryByteOfAllFourPlanesAndEveryPixelOfEveryPage) {
  pc::Machine machine;
  pc::ContractBinding binding(machine);
  machine.vga.planes.Fill(0xA5);

  InitUnchained();

  for (int p = 0; p < 4; ++p) {
    const PlaneBytes plane = CopyPlane(machine.vga.planes, p);
    EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), static_cast<long>(plane.size()))
        << "plane " << p;
  }
  for (uint16_t page = 0; page < 4; ++page) {
    SetDrawPage(page);
    int nonzero = 0;
    for (int16_t y = 0; y < 200; ++y) {
      for (int16_t x = 0; x < 320; ++x) nonzero += GetPixel(x, y) != 0;
    }
    EXPECT_EQ(nonzero, 0) << "page " << page;
  }
}

// Mode 13h's chained layout and the unchained one meet the same CPU write: under chain 4 the
// address picks the plane, unchained it is the byte address in every plane the Map Mask enables.
TEST(InitUnchained, TurnsChainFourAddressingIntoByteAddressingOfEveryPlane) {
  pc::Machine machine;
  pc::ContractBinding binding(machine);
  platform::Registers regs{};
  regs.ax = SetMode13h;
  platform::Interrupt(VideoBios, regs);
  const pc::vga::Planes& planes = machine.vga.planes;

  platform::PokeByte(VideoSegment, 5, 0x77);
  EXPECT_EQ(planes.Byte(1, 4), 0x77) << "chain 4: address 5 is plane 1, group 1";
  EXPECT_EQ(planes.Byte(0, 5), 0x00);

  InitUnchained();
  platform::PokeByte(VideoSegment, 5, 0x77);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(planes.Byte(p, 5), 0x77) << "plane " << p;
  EXPECT_EQ(planes.Byte(1, 4), 0x00) << "cleared";
}

// Each change is a read-modify-write of one bit: the rest of each register is mode 13h's.
TEST(InitUnchained, ChangesOnlyTheAddressingBitsOfTheModeSet) {
  pc::Machine machine;
  pc::ContractBinding binding(machine);
  platform::Registers regs{};
  regs.ax = SetMode13h;
  platform::Interrupt(VideoBios, regs);
  struct Bits {
    uint16_t port;
    uint8_t index, clear, set;
  };
  const Bits changes[] = {
      {GraphicsIndexPort, GraphicsMode, HostOddEven, 0},
      {GraphicsIndexPort, Miscellaneous, ChainOddEven, 0},
      {SequencerIndexPort, MemoryMode, Chain4, OddEvenDisable},
      {CrtcIndexColourPort, UnderlineLocation, DoubleWordMode, 0},
      {CrtcIndexColourPort, ModeControl, 0, ByteMode},
  };
  uint8_t before[std::size(changes)];
  for (size_t i = 0; i < std::size(changes); ++i)
    before[i] = ReadRegister(changes[i].port, changes[i].index);
  const uint8_t mapMaskBefore = ReadRegister(SequencerIndexPort, MapMask);
  const uint8_t readMapBefore = ReadRegister(GraphicsIndexPort, ReadMapSelect);

  InitUnchained();

  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "port " << changes[i].port << " index " << int(changes[i].index));
    EXPECT_EQ(ReadRegister(changes[i].port, changes[i].index),
              static_cast<uint8_t>((before[i] & ~changes[i].clear) | changes[i].set));
  }
  EXPECT_EQ(ReadRegister(SequencerIndexPort, MapMask), mapMaskBefore);
  EXPECT_EQ(mapMaskBefore, AllPlanes);
  EXPECT_EQ(ReadRegister(GraphicsIndexPort, ReadMapSelect), readMapBefore);
  EXPECT_EQ(ReadRegister(GraphicsIndexPort, GraphicsMode) & 0x0B, 0) << "write mode 0, read mode 0";
  EXPECT_EQ(DrawBase, 0xA000);
}

// ---- Pixel access --------------------------------------------------------------------------

struct PixelCase {
  uint16_t page;
  int16_t x, y;
  int plane;        // -1: the address lies past the 64 KB window, outside display memory
  uint32_t offset;  // byte of the plane
};

const PixelCase kPixelCases[] = {
    {0, 0, 0, 0, 0},
    {0, 319, 199, 3, 15999},  // last pixel of the screen
    {0, 320, 5, 0, 80 * 6},   // no clipping: x 320 is pixel 0 of the next row
    {0, 323, 5, 3, 80 * 6},
    {3, 7, 2, 3, 49152 + 160 + 1},
    {1, 1, 0, 1, 16384 + 0},
    {2, 319, 203, 3, 32768 + 16319},  // rows 200-203 follow row 199 inside the page
    {0, 0, 205, 0, 16400},            // past page 0's end: page 1, row 0, pixel 64
    {0, -1, 1, 3, 80 + 16383},        // x taken as unsigned: 65535 div 4 = 16383
    {0, 5, -1, 1, 65456 + 1},         // 80 * 65535 kept to 16 bits is 65456
    {3, 0, 205, -1, 0},               // AC00:4010 is B0010, past the window's end
};

TEST_F(UnchainedDisplay, PutPixelWritesOnlyItsPlaneByteAndGetPixelReadsItBack) {
  std::vector<PlaneBytes> before(4);
  for (const PixelCase& c : kPixelCases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " (" << c.x << ", " << c.y << ")");
    // The other planes' bytes at the same address hold something to lose.
    for (int p = 0; p < 4; ++p) SetPlaneByte(p, c.offset, static_cast<uint8_t>(0x11 * (p + 1)));
    for (int p = 0; p < 4; ++p) before[p] = CopyPlane(machine.vga.planes, p);
    const int plane = c.plane < 0 ? c.x & 3 : c.plane;
    const uint8_t colour = static_cast<uint8_t>(0xC0 + plane);

    SetDrawPage(c.page);
    PutPixel(c.x, c.y, colour);
    EXPECT_EQ(ReadRegister(SequencerIndexPort, MapMask), 1 << plane) << "left at the pixel's plane";

    for (int p = 0; p < 4; ++p) {
      auto expected = before[p];
      if (p == c.plane) expected[c.offset] = colour;
      EXPECT_TRUE(CopyPlane(machine.vga.planes, p) == expected) << "plane " << p;
    }
    // Past the window the bus is empty: nothing there answers with a pixel.
    EXPECT_EQ(GetPixel(c.x, c.y), c.plane < 0 ? 0xFF : colour);
    EXPECT_EQ(ReadRegister(GraphicsIndexPort, ReadMapSelect), plane) << "left at the pixel's plane";
  }
}

TEST_F(UnchainedDisplay, GetPixelReadsEachPlaneOfAByteOnItsOwn) {
  for (int p = 0; p < 4; ++p) SetPlaneByte(p, 80 * 10 + 3, static_cast<uint8_t>(10 + p));
  for (int16_t x = 12; x < 16; ++x) EXPECT_EQ(GetPixel(x, 10), 10 + (x - 12));
}

struct DrawPageCase {
  uint16_t page;
  uint16_t drawBase;
};

const DrawPageCase kDrawPageCases[] = {
    {0, 0xA000}, {1, 0xA400},      {2, 0xA800},
    {3, 0xAC00}, {0x0102, 0xA800},  // only the low 8 bits count
};

TEST_F(UnchainedDisplay, SetDrawPageSelectsThePageSegment) {
  for (const DrawPageCase& c : kDrawPageCases) {
    SetDrawPage(c.page);
    EXPECT_EQ(DrawBase, c.drawBase) << "page " << c.page;
  }
}

// ---- Page flips and retrace waits ----------------------------------------------------------

TEST_F(UnchainedDisplay, ShowPageShowsThePageFromItsFirstByteAtTheNextRetrace) {
  for (uint16_t page : {uint16_t{2}, uint16_t{1}, uint16_t{3}, uint16_t{0}, uint16_t{0x0102}}) {
    WaitIntoDisplay(100);
    const uint64_t frames = Frames();
    ShowPage(page);
    EXPECT_EQ(Frames(), frames + 1) << "returns as the next retrace begins";
    EXPECT_EQ(DisplayedStart(), (page & 3) * 16384) << "page " << page;
  }
}

TEST_F(UnchainedDisplay, ShowPageJustAfterARetraceBeganReturnsOneFrameLater) {
  WaitRetraceStart();
  const pc::Picoseconds start = Now();
  const uint64_t frames = Frames();
  ShowPage(1);
  EXPECT_EQ(Frames(), frames + 1);
  EXPECT_EQ(Now() - start, FramePs());
  EXPECT_EQ(DisplayedStart(), 16384);
}

// Where each wait returns from each point of the cycle, in time from that point.
TEST_F(UnchainedDisplay, RetraceWaitsReturnAtTheNextStartOrEndOfARetrace) {
  const pc::Picoseconds frame = FramePs();
  const pc::Picoseconds retrace = RetracePs();
  const pc::Picoseconds line = machine.vga.timing().line_ps;
  ASSERT_GT(retrace, 0u);

  WaitRetraceStart();
  pc::Picoseconds from = Now();
  WaitRetraceStart();
  EXPECT_EQ(Now() - from, frame) << "start, called as a retrace begins: the next one";

  from = Now();
  WaitRetraceEnd();
  EXPECT_EQ(Now() - from, retrace) << "end, called as a retrace begins: this one's end";

  from = Now();
  WaitRetraceEnd();
  EXPECT_EQ(Now() - from, frame) << "end, called as a retrace ends: the next one's end";

  from = Now();
  WaitRetraceStart();
  EXPECT_EQ(Now() - from, frame - retrace) << "start, called as the display period begins";

  machine.WaitFor(retrace / 2);
  from = Now();
  WaitRetraceStart();
  EXPECT_EQ(Now() - from, frame - retrace / 2) << "start, called inside a retrace: the next one";

  WaitIntoDisplay(50);
  from = Now();
  WaitRetraceEnd();
  EXPECT_EQ(Now() - from, frame - 50 * line) << "end, called in the display period";
}

TEST_F(UnchainedDisplay, WaitsKeepTheirPaceWhileTheScreenIsOff) {
  auto tenOfEach = [&] {
    WaitRetraceStart();
    const pc::Picoseconds from = Now();
    for (int i = 0; i < 10; ++i) {
      ShowPage(static_cast<uint16_t>(i & 1));
      WaitRetraceEnd();
      WaitRetraceStart();
    }
    return Now() - from;
  };
  const pc::Picoseconds on = tenOfEach();
  ScreenOff();
  const pc::Picoseconds off = tenOfEach();
  ScreenOn();
  EXPECT_EQ(on, 20 * FramePs());
  EXPECT_EQ(off, on);
}

// ---- Colour registers and screen blanking --------------------------------------------------

struct ColourCase {
  uint16_t index;
  uint8_t red, green, blue;
  uint8_t reg;  // the register that changes
};

const ColourCase kColourCases[] = {
    {5, 10, 20, 30, 5},
    {255, 63, 0, 63, 255},
    {256, 1, 2, 3, 0},  // BX whole; the BIOS names the register by BL
    {0x01FF, 4, 5, 6, 255},
};

TEST_F(UnchainedDisplay, SetColourSetsTheRegisterNamedByTheLowByte) {
  for (const ColourCase& c : kColourCases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index);
    const auto before = machine.vga.dac.colours;
    SetColour(c.index, c.red, c.green, c.blue);
    auto expected = before;
    expected[c.reg] = {c.red, c.green, c.blue};
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(machine.vga.dac.colours[i].red, expected[i].red) << "register " << i;
      EXPECT_EQ(machine.vga.dac.colours[i].green, expected[i].green) << "register " << i;
      EXPECT_EQ(machine.vga.dac.colours[i].blue, expected[i].blue) << "register " << i;
    }
  }
}

TEST_F(UnchainedDisplay, SetPaletteBlockLoadsTheTableFromEmulatedMemory) {
  // The table lives where a heap block would: in the emulated PC's conventional memory.
  uint8_t* table = machine.memory.ram().data() + 0x20000;
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>((i * 7) % 64);
  SetPaletteBlock(0, 256, table);
  for (int i = 0; i < 256; ++i) {
    const pc::DacColour colour = machine.vga.dac.colours[i];
    EXPECT_EQ(colour.red, table[3 * i]) << "register " << i;
    EXPECT_EQ(colour.green, table[3 * i + 1]) << "register " << i;
    EXPECT_EQ(colour.blue, table[3 * i + 2]) << "register " << i;
  }

  const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
  uint8_t* part = machine.memory.ram().data() + 0x30005;  // an odd address: ES:DX, not ES alone
  std::memcpy(part, block, sizeof block);
  SetPaletteBlock(10, 2, part);
  EXPECT_EQ(machine.vga.dac.colours[10].red, 1);
  EXPECT_EQ(machine.vga.dac.colours[11].blue, 6);
  EXPECT_EQ(machine.vga.dac.colours[12].red, table[36]) << "only count registers change";
  EXPECT_EQ(machine.vga.dac.colours[9].blue, table[29]);
}

TEST(SetPaletteBlock, EndsTheProgramWithErrorTwoHundredFourForATableOutsideThePc) {
  pc::Machine machine;
  const int code = pc::RunProgram(machine, [] {
    static const uint8_t hostTable[3] = {1, 2, 3};
    SetPaletteBlock(0, 1, hostTable);
  });
  EXPECT_EQ(code, platform::ErrorInvalidPointer);
}

TEST_F(UnchainedDisplay, ScreenOffDarkensTheFrameAndScreenOnBringsItBack) {
  SetColour(7, 63, 63, 63);
  PutPixel(10, 10, 7);
  ScreenOff();
  WaitRetraceStart();
  pc::Frame dark = ComposeNow();
  EXPECT_EQ(dark.palette[7].red, 0);
  EXPECT_EQ(dark.palette[7].green, 0);
  EXPECT_EQ(machine.vga.planes.Byte(2, 80 * 10 + 2), 7) << "memory untouched";
  EXPECT_EQ(machine.vga.dac.colours[7].red, 63) << "colour registers untouched";

  ScreenOn();
  pc::Frame lit = ComposeNow();
  EXPECT_EQ(lit.at(10, 10), 7);
  EXPECT_EQ(lit.palette[7].red, 63);
}

// ---- The composed frame --------------------------------------------------------------------

// Collects the frames as the display shows them, as a window or a recording would.
class FrameCatcher : public pc::FrameObserver {
 public:
  bool WantsFrame(uint64_t) const override { return true; }
  void OnFrame(const pc::Frame& frame) override { frames.push_back(frame); }
  std::vector<pc::Frame> frames;
};

// Plane p byte o of page k holds 4 * o + p + 64 * k, so the screen pixel (x, y) of an unchained
// page, plane x mod 4 at byte 80 * y + x div 4, must show (320 * y + x + 64 * k) mod 256.
TEST_F(UnchainedDisplay, FramesShowThePlanesFourPixelsAByteFromThePageOnDisplay) {
  for (int p = 0; p < 4; ++p) {
    for (uint32_t o = 0; o < pc::vga::PlaneSize; ++o) {
      SetPlaneByte(p, o, static_cast<uint8_t>(4 * o + p + 64 * (o / 16384)));
    }
  }
  // The frame of the retrace a wait returns at shows the page put on display before it.
  FrameCatcher catcher;
  machine.vga.AddObserver(&catcher);
  ShowPage(0);
  WaitRetraceEnd();
  WaitFrameShown();
  ASSERT_FALSE(catcher.frames.empty());
  const pc::Frame page0 = catcher.frames.back();
  ShowPage(2);
  WaitRetraceEnd();
  WaitFrameShown();
  const pc::Frame page2 = catcher.frames.back();
  machine.vga.RemoveObserver(&catcher);
  for (const pc::Frame* frame : {&page0, &page2}) {
    ASSERT_FALSE(frame->text);
    ASSERT_EQ(frame->width, 320);
    ASSERT_EQ(frame->height, 200);
  }
  int wrong0 = 0, wrong2 = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      wrong0 += page0.at(x, y) != static_cast<uint8_t>(320 * y + x);
      wrong2 += page2.at(x, y) != static_cast<uint8_t>(320 * y + x + 128);
    }
  }
  EXPECT_EQ(wrong0, 0);
  EXPECT_EQ(wrong2, 0);

  // A pixel drawn through the contract shows where it was drawn, on the page shown.
  SetDrawPage(2);
  PutPixel(101, 57, 0xEE);
  WaitRetraceStart();
  EXPECT_EQ(ComposeNow().at(101, 57), 0xEE);
  EXPECT_EQ(ComposeNow().at(100, 57), static_cast<uint8_t>(320 * 57 + 100 + 128));
}

}  // namespace
}  // namespace kaax_test
