// Composed frames against images computed by hand from the planes: start address, row pitch,
// addressing modes, pel panning, palette registers and DAC, text mode, and the dark screen.
#include <gtest/gtest.h>

#include <utility>

#include "machine_fixture.h"
#include "platform/platform.h"
#include "vga_test_support.h"

namespace kaax_test {
namespace {

using platform::OutPort;

class VgaScanout : public MachineTest {
 protected:
  VgaScanout() {
    SetUnchainedGraphics();
    machine.vga.RestartFrame();
    for (int p = 0; p < 4; ++p) {
      for (uint32_t a = 0; a < 0x10000; ++a) machine.vga.planes.SetByte(p, a, Pattern(p, a));
    }
  }
  // 80x25 text: 9-dot characters, 16 lines, word addressing, odd/even in the B800h window;
  // alphanumeric, no blink, no line graphics.
  static void SetText() {
    WriteIndexed(0x3C4, 0x01, 0x00);
    WriteIndexed(0x3C4, 0x04, 0x02);
    WriteIndexed(0x3CE, 0x05, 0x10);
    WriteIndexed(0x3CE, 0x06, 0x0E);
    WriteIndexed(0x3D4, 0x09, 0x4F);
    WriteIndexed(0x3D4, 0x14, 0x1F);
    WriteIndexed(0x3D4, 0x17, 0xA3);
    platform::InPort(0x3DA);
    OutPort(0x3C0, 0x10);
    OutPort(0x3C0, 0x00);
    OutPort(0x3C0, 0x20);
  }
  static uint8_t Pattern(int plane, uint32_t address) {
    return static_cast<uint8_t>(address * 7 + plane * 61 + (address >> 8));
  }
  pc::Frame Compose() {
    // The start address is taken over at a retrace, as on the card.
    while (platform::InPort(0x3DA) & 0x08) {}
    while (!(platform::InPort(0x3DA) & 0x08)) {}
    pc::Frame frame;
    machine.vga.Compose(frame);
    return frame;
  }
};

struct ViewCase {
  uint16_t start;
  uint8_t panning;  // attribute 13h
  uint8_t offset;   // CRTC 13h
};

TEST_F(VgaScanout, UnchainedFrameReadsEachRowFromStartPlusPitchWithPanning) {
  // FFB0h: the first row ends at the last address, or two pixels past it once panned.
  const ViewCase kViews[] = {{0, 0, 40}, {32768, 0, 40},  {1, 4, 40},      {12800, 2, 40},
                             {0, 6, 44}, {0xFFF0, 0, 40}, {0xFFB0, 0, 40}, {0xFFB0, 4, 40}};
  for (const ViewCase& view : kViews) {
    SCOPED_TRACE(testing::Message() << "start " << view.start << " panning " << int(view.panning));
    WriteIndexed(0x3D4, 0x0C, static_cast<uint8_t>(view.start >> 8));
    WriteIndexed(0x3D4, 0x0D, static_cast<uint8_t>(view.start));
    WriteIndexed(0x3D4, 0x13, view.offset);
    platform::InPort(0x3DA);
    OutPort(0x3C0, 0x33);
    OutPort(0x3C0, view.panning);
    const pc::Frame frame = Compose();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    EXPECT_FALSE(frame.text);
    int mismatches = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint32_t pixel = static_cast<uint32_t>(x + view.panning / 2);
        const uint32_t address = (view.start + y * view.offset * 2u + pixel / 4) & 0xFFFF;
        if (frame.at(x, y) != Pattern(static_cast<int>(pixel % 4), address)) ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(VgaScanout, DoubleWordAddressingShowsTheChain4Layout) {
  WriteIndexed(0x3C4, 0x04, 0x0E);
  WriteIndexed(0x3D4, 0x14, 0x40);
  WriteIndexed(0x3D4, 0x17, 0xA3);
  for (uint16_t a = 0; a < 64000; ++a) platform::PokeByte(0xA000, a, static_cast<uint8_t>(a % 251));
  const pc::Frame frame = Compose();
  for (int y : {0, 1, 99, 199}) {
    for (int x : {0, 1, 2, 3, 4, 160, 319}) {
      EXPECT_EQ(frame.at(x, y), (y * 320 + x) % 251) << x << "," << y;
    }
  }
}

TEST_F(VgaScanout, PixelsPassThePelMaskAndTheFrameCarriesTheDac) {
  OutPort(0x3C8, 0x12);
  for (int v : {10, 20, 30}) OutPort(0x3C9, static_cast<uint8_t>(v));
  OutPort(0x3C6, 0x0F);
  const pc::Frame frame = Compose();
  EXPECT_EQ(frame.at(0, 0), Pattern(0, 0) & 0x0F);
  EXPECT_EQ(frame.palette[0x12].red, 10);
  EXPECT_EQ(frame.palette[0x12].blue, 30);
}

TEST_F(VgaScanout, PaletteRegistersMapBothHalvesOfEachPixel) {
  platform::InPort(0x3DA);
  OutPort(0x3C0, 0x03);
  OutPort(0x3C0, 0x0C);  // palette register 3 shows colour Ch
  OutPort(0x3C0, 0x20);
  const pc::Frame frame = Compose();
  int checked = 0;
  for (int x = 0; x < 320; ++x) {
    const uint8_t stored = Pattern(x % 4, static_cast<uint32_t>(x / 4));
    const auto half = [](uint8_t nibble) { return nibble == 0x3 ? 0xC : nibble; };
    const uint8_t shown = static_cast<uint8_t>(half(stored >> 4) << 4 | half(stored & 0x0F));
    ASSERT_EQ(frame.at(x, 0), shown) << "x " << x << " stored " << int(stored);
    if (shown != stored) ++checked;
  }
  EXPECT_GT(checked, 0) << "the row holds no pixel with a half of 3";
}

// The frame under way is reused from one display period to the next: whatever it held before,
// a composed frame is the same as one composed afresh, in every layout and dark state.
TEST_F(VgaScanout, AFrameComposedOverAnOlderOneKeepsNoneOfItsPixels) {
  struct Situation {
    const char* name;
    void (*set_up)();
  };
  const Situation kSituations[] = {
      {"graphics, colours as stored", [] {}},
      {"graphics through the palette registers",
       [] {
         platform::InPort(0x3DA);
         OutPort(0x3C0, 0x05);
         OutPort(0x3C0, 0x0A);
         OutPort(0x3C0, 0x20);
       }},
      {"graphics through the pel mask", [] { OutPort(0x3C6, 0x3F); }},
      {"screen off", [] { WriteIndexed(0x3C4, 0x01, 0x21); }},
      {"palette address source clear",
       [] {
         platform::InPort(0x3DA);
         OutPort(0x3C0, 0x00);
       }},
      {"text", SetText},
  };
  for (const Situation& situation : kSituations) {
    SCOPED_TRACE(situation.name);
    SetUnchainedGraphics();
    OutPort(0x3C6, 0xFF);
    situation.set_up();
    const pc::Frame fresh = Compose();
    // Older frames of both sizes, every pixel EEh: a pixel left unwritten keeps it.
    for (const auto& [width, height] : {std::pair{320, 200}, std::pair{720, 400}}) {
      pc::Frame frame;
      frame.width = static_cast<uint16_t>(width);
      frame.height = static_cast<uint16_t>(height);
      frame.pixels.assign(static_cast<size_t>(width) * height, 0xEE);
      machine.vga.Compose(frame);
      ASSERT_EQ(frame.width, fresh.width);
      ASSERT_EQ(frame.height, fresh.height);
      EXPECT_TRUE(frame.pixels == fresh.pixels) << "over an older " << width << "x" << height;
    }
  }
}

TEST_F(VgaScanout, ScreenOffAndPaletteAccessBothGiveADarkFrame) {
  WriteIndexed(0x3C4, 0x01, 0x21);
  pc::Frame frame = Compose();
  for (const pc::DacColour& c : frame.palette) EXPECT_EQ(c.red + c.green + c.blue, 0);
  WriteIndexed(0x3C4, 0x01, 0x01);
  platform::InPort(0x3DA);
  OutPort(0x3C0, 0x00);  // palette address source clear: the border shows
  frame = Compose();
  for (uint8_t pixel : frame.pixels) ASSERT_EQ(pixel, machine.vga.attribute.overscan_colour());
}

TEST_F(VgaScanout, TextFrameDrawsGlyphsFromPlane2InTheAttributeColours) {
  SetText();
  WriteIndexed(0x3D4, 0x0A, 0x20);  // no cursor
  machine.vga.RestartFrame();
  pc::vga::Planes& planes = machine.vga.planes;
  planes.FillPlane(0, 0);
  planes.FillPlane(1, 0);
  planes.FillPlane(2, 0);
  planes.SetByte(2, 0x41 * 32 + 3, 0x81);  // glyph 'A', line 3: leftmost and rightmost dot
  platform::PokeByte(0xB800, 2, 0x41);     // column 1
  platform::PokeByte(0xB800, 3, 0x1E);     // yellow on blue
  const pc::Frame frame = Compose();
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  EXPECT_TRUE(frame.text);
  EXPECT_EQ(frame.at(9, 3), 0x0E);
  EXPECT_EQ(frame.at(16, 3), 0x0E);
  EXPECT_EQ(frame.at(17, 3), 0x01) << "the ninth dot is background outside the line-graphics range";
  EXPECT_EQ(frame.at(10, 3), 0x01);
  EXPECT_EQ(frame.at(9, 4), 0x01);
  EXPECT_EQ(frame.at(0, 0), 0x00);
}

}  // namespace
}  // namespace kaax_test
