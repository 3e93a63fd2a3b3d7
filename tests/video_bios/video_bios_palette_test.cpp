// The colour-register, refresh-control and display-combination services of INT 10h, as the
// intro calls them, and what a viewer sees of them in a composed frame.
#include <array>
#include <initializer_list>

#include "platform/pc/vga/ports.h"
#include "video_bios_support.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;

using PaletteServices = MachineTest;

// Writing the read index starts the DAC at the red of that register, and the next three reads give
// red, green and blue. The third read stands in the return statement, after the other two are
// done.
std::array<uint8_t, 3> DacEntry(uint8_t index) {
  platform::OutPort(DacReadIndexPort, index);
  const uint8_t red = platform::InPort(DacDataPort), green = platform::InPort(DacDataPort);
  return {red, green, platform::InPort(DacDataPort)};
}

TEST_F(PaletteServices, SetOneRegisterNamesItByBlSo256SetsRegister0) {
  Int10Ax(0x0013);
  // Register 1 is noted beforehand so that the call with BX = 0100h can be shown to leave it
  // alone: BL is 0 and the 1 in BH is ignored.
  const std::array<uint8_t, 3> register1 = DacEntry(1);
  Int10(Regs(0x1010, 0x0100, 0x2233, 0x1100));  // BX = 256, red 11h, green 22h, blue 33h
  EXPECT_EQ(DacEntry(0), (std::array<uint8_t, 3>{0x11, 0x22, 0x33}));
  EXPECT_EQ(DacEntry(1), register1);

  // Red travels in DH, green in CH and blue in CL. Here DX = 3F00h and CX = 0102h give 3Fh, 01h,
  // 02h, and the read call below returns them in the same places.
  Int10(Regs(0x1010, 0x00FF, 0x0102, 0x3F00));
  EXPECT_EQ(DacEntry(255), (std::array<uint8_t, 3>{0x3F, 0x01, 0x02}));

  const platform::Registers read = Int10(Regs(0x1015, 0x00FF));
  EXPECT_EQ(read.dh(), 0x3F);
  EXPECT_EQ(read.ch(), 0x01);
  EXPECT_EQ(read.cl(), 0x02);
}

TEST_F(PaletteServices, SetBlockReadsItsTableFromMemoryAtEsDx) {
  Int10Ax(0x0013);
  // A table at 1234:0010: registers 254, 255 and (wrapping) 0.
  const uint8_t table[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (uint16_t i = 0; i < 9; ++i)
    platform::PokeByte(0x1234, static_cast<uint16_t>(0x10 + i), table[i]);
  // BX is the first register, 254, and CX the count, 3, so the table takes 3 * 3 = 9 bytes. The
  // register number wraps after 255, which sends the last three bytes to register 0.
  platform::Registers regs = Regs(0x1012, 254, 3, 0x0010);
  regs.es = 0x1234;
  Int10(regs);
  EXPECT_EQ(DacEntry(254), (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(DacEntry(255), (std::array<uint8_t, 3>{4, 5, 6}));
  EXPECT_EQ(DacEntry(0), (std::array<uint8_t, 3>{7, 8, 9}));
  EXPECT_EQ(DacEntry(1), (std::array<uint8_t, 3>{0x00, 0x00, 0x2A}))
      << "the block ends after CX registers";

  // Read back into memory elsewhere.
  platform::Registers get = Regs(0x1017, 254, 3, 0x0100);
  // Regs leaves ES at 0, so the segment of the buffer is set separately. The block read must wrap
  // at 255 as the write did to return the nine bytes in order.
  get.es = 0x2000;
  Int10(get);
  for (uint16_t i = 0; i < 9; ++i)
    EXPECT_EQ(platform::PeekByte(0x2000, static_cast<uint16_t>(0x100 + i)), table[i]);
}

TEST_F(PaletteServices, RefreshControlDarkensTheComposedFrameAndBringsItBack) {
  Int10Ax(0x0013);
  platform::PokeByte(0xA000, 0, 15);  // a white pixel top left
  // The timing is kept from before the screen goes off, for comparison afterwards.
  const pc::vga::DisplayTiming timing = machine.vga.timing();
  pc::Frame frame;
  machine.vga.Compose(frame);
  ASSERT_EQ(frame.palette[frame.at(0, 0)].red, 0x3F);

  // For BL = 36h, AL = 1 turns the screen off and AL = 0 turns it on. AL comes back as 12h when
  // the call was served.
  const platform::Registers off = Int10(Regs(0x1201, 0x0036));
  EXPECT_EQ(off.al(), 0x12);
  EXPECT_EQ(ReadRegister(SequencerIndexPort, 0x01), 0x21) << "screen-off bit beside the 8-dot bit";
  machine.vga.Compose(frame);
  // Every seventh pixel of the top row is sampled, starting with the white one at x = 0. The
  // colours are looked up through the frame's palette, so the test does not depend on which index
  // a dark pixel carries.
  for (int x = 0; x < 320; x += 7) {
    const pc::DacColour c = frame.palette[frame.at(x, 0)];
    ASSERT_EQ(c.red + c.green + c.blue, 0) << x;
  }
  // Memory, the DAC and the timing are as they were; the retraces keep coming.
  EXPECT_EQ(platform::PeekByte(0xA000, 0), 15);
  // The white of register 15 is still in the DAC, so the darkness comes from the screen-off bit
  // and turning the screen on needs no palette reload.
  EXPECT_EQ(machine.vga.dac.colours[15].red, 0x3F);
  EXPECT_EQ(machine.vga.timing().frame_ps(), timing.frame_ps());
  const uint64_t frames = machine.frame_count();
  machine.WaitFor(3 * timing.frame_ps());
  EXPECT_EQ(machine.frame_count(), frames + 3);

  const platform::Registers on = Int10(Regs(0x1200, 0x0036));
  EXPECT_EQ(on.al(), 0x12);
  EXPECT_EQ(ReadRegister(SequencerIndexPort, 0x01), 0x01);
  machine.vga.Compose(frame);
  EXPECT_EQ(frame.palette[frame.at(0, 0)].red, 0x3F);
}

TEST_F(PaletteServices, RefreshControlWithOtherArgumentsChangesNothing) {
  for (uint16_t ax : std::initializer_list<uint16_t>{0x1202, 0x1201}) {
    const uint16_t bx = ax == 0x1201 ? 0x0010 : 0x0036;  // a bad AL, then another BL
    const platform::Registers after = Int10(Regs(ax, bx));
    // A served call would return 12h in AL, so an unchanged AX shows that the call was refused.
    EXPECT_EQ(after.ax, ax);
    EXPECT_EQ(ReadRegister(SequencerIndexPort, 0x01) & 0x20, 0);
  }
}

TEST_F(PaletteServices, DisplayCombinationReportsAVga) {
  // BX goes in as FFFFh so that the 00h expected in BH has to be written by the call.
  const platform::Registers result = Int10(Regs(0x1A00, 0xFFFF));
  EXPECT_EQ(result.al(), 0x1A);
  EXPECT_EQ(result.bl(), 0x08);
  EXPECT_EQ(result.bh(), 0x00);
}

pc::MachineOptions EgaCard() {
  pc::MachineOptions options;
  options.card = pc::CardKind::Ega;
  return options;
}

class EgaCard : public MachineTest {
 protected:
  // Inside the class the plain name EgaCard means the class, so the qualified name is needed to
  // reach the function that returns the options.
  EgaCard() : MachineTest(kaax_test::EgaCard()) {}
};

// AL goes in as 0 and stays 0, where a VGA answers 1Ah; a program can tell the two cards apart by
// that. The other registers hold distinct values so that a change to one of them would show.
TEST_F(EgaCard, DoesNotKnowTheDisplayCombinationCall) {
  const platform::Registers result = Int10(Regs(0x1A00, 0x1234, 0x5678, 0x9ABC));
  EXPECT_EQ(result.ax, 0x1A00);
  EXPECT_EQ(result.bx, 0x1234);
  EXPECT_EQ(result.cx, 0x5678);
  EXPECT_EQ(result.dx, 0x9ABC);
}

TEST_F(PaletteServices, UnknownFunctionsLeaveTheRegistersAsTheyWere) {
  // The list mixes whole functions with subfunctions of 10h, a function that does serve others
  // such as 1010h and 1012h.
  for (uint16_t ax : std::initializer_list<uint16_t>{0x0400, 0x0500, 0x1000, 0x1100, 0x1131, 0x1B00,
                                                     0x4F00, 0xFF00}) {
    platform::Registers before = Regs(ax, 0x1111, 0x2222, 0x3333);
    // BP and ES are filled too, since some video BIOS calls return a pointer in ES:BP.
    before.bp = 0x4444;
    before.es = 0x5555;
    const platform::Registers after = Int10(before);
    EXPECT_EQ(after.ax, before.ax) << std::hex << ax;
    EXPECT_EQ(after.bx, before.bx) << std::hex << ax;
    EXPECT_EQ(after.cx, before.cx) << std::hex << ax;
    EXPECT_EQ(after.dx, before.dx) << std::hex << ax;
    EXPECT_EQ(after.bp, before.bp) << std::hex << ax;
    EXPECT_EQ(after.es, before.es) << std::hex << ax;
  }
}

}  // namespace
}  // namespace kaax_test
