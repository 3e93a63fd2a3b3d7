// The beam: a retrace's frame is composed row by row through the display period after it, so a
// change after the beam has passed a row (memory, registers, the DAC's colours) shows there
// only from the next frame on; and the display's timing follows its registers whenever they are
// written.
#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "platform/platform.h"
#include "vga_test_support.h"

namespace kaax_test {
namespace {

using platform::InPort;
using platform::OutPort;
using platform::PokeByte;

constexpr uint16_t Window = 0xA000;
constexpr uint16_t RowBytes = 80;

class FrameCatcher : public pc::FrameObserver {
 public:
  bool WantsFrame(uint64_t) const override { return true; }
  void OnFrame(const pc::Frame& frame) override { frames.push_back(frame); }
  std::vector<pc::Frame> frames;
};

// The clock moved by hand, as the program's own work moves it: the beam falls behind the
// program's writes, and only the rows it has begun show what memory held before them.
class VgaBeam : public MachineTest {
 protected:
  VgaBeam() {
    SetUnchainedGraphics();
    machine.vga.RestartFrame();
    machine.vga.planes.Fill(0x11);
    machine.vga.AddObserver(&catcher);
  }
  ~VgaBeam() override { machine.vga.RemoveObserver(&catcher); }

  pc::Picoseconds Line() const { return machine.vga.timing().line_ps; }
  // From a retrace's start to `lines` into the display period after it (412 to 449 first).
  void WaitRetraceThenLines(uint32_t lines) {
    while (InPort(0x3DA) & 0x08) {}
    while (!(InPort(0x3DA) & 0x08)) {}
    const pc::vga::DisplayTiming timing = machine.vga.timing();
    machine.WaitFor((timing.total_lines - timing.retrace_start_line + lines) * Line());
  }
  // Every pixel of a graphics row, as planar writes of all four planes at once.
  static void FillRow(int row, uint8_t colour) {
    for (int x = 0; x < RowBytes; ++x)
      PokeByte(Window, static_cast<uint16_t>(row * RowBytes + x), colour);
  }
  // DAC entry `index` through the ports, as a program loads it.
  static void SetColour(uint8_t index, pc::DacColour colour) {
    OutPort(0x3C8, index);
    for (const uint8_t level : {colour.red, colour.green, colour.blue}) OutPort(0x3C9, level);
  }
  pc::Frame Shown() {
    WaitFrameShown();
    EXPECT_FALSE(catcher.frames.empty());
    return catcher.frames.back();
  }

  FrameCatcher catcher;
};

TEST_F(VgaBeam, AWriteToThePageOnDisplayShowsOnlyInTheRowsBelowTheBeam) {
  // 100 lines into the display: rows 0-49 (two lines each) have begun, row 50 begins now.
  WaitRetraceThenLines(100);
  for (int row : {10, 49, 50, 150}) FillRow(row, 0x77);
  const pc::Frame frame = Shown();
  EXPECT_EQ(frame.at(5, 10), 0x11) << "passed: the next frame shows it";
  EXPECT_EQ(frame.at(319, 49), 0x11) << "the row the beam is on";
  EXPECT_EQ(frame.at(0, 50), 0x77) << "a row beginning at the write shows it";
  EXPECT_EQ(frame.at(200, 150), 0x77);
  WaitRetraceThenLines(0);
  const pc::Frame next = Shown();
  EXPECT_EQ(next.at(5, 10), 0x77);
  EXPECT_EQ(next.number, frame.number + 1);
}

// The latch copy's block moves onto the page on display: a move that writes a row the beam
// has begun but not yet composed brings the beam up to date before its first byte, as
// byte-by-byte writes would, whether it starts in that row or in one composed before it.
TEST_F(VgaBeam, ALatchCopyMoveIntoRowsBegunCatchesTheBeamUpFirst) {
  constexpr uint16_t Source = 0x8000;  // a hidden page's bytes, all 77h
  constexpr uint16_t Count = 20;
  struct Move {
    const char* what;
    int row;  // the row whose first byte the move writes, 0 to 3 pixels in
    bool begun;
    uint16_t to;
  };
  // The beam composed rows 0-49, then began rows 50-53: row 54 begins at the move.
  const Move kMoves[] = {
      {"from a row composed into one begun", 50, true, 50 * RowBytes - Count / 2},
      {"inside a row begun", 52, true, 52 * RowBytes},
      {"in the rows ahead", 60, false, 60 * RowBytes},
  };
  for (const Move& m : kMoves) {
    SCOPED_TRACE(m.what);
    machine.vga.planes.Fill(0x11);
    for (uint16_t x = 0; x < Count; ++x) PokeByte(Window, static_cast<uint16_t>(Source + x), 0x77);
    WaitRetraceThenLines(100);
    PokeByte(Window, 150 * RowBytes, 0x11);  // a write ahead: the beam composes rows 0-49
    machine.WaitFor(8 * Line());             // four rows more begun before the move
    WriteIndexed(0x3CE, 0x05, 0x41);         // write mode 1: the latches go to the planes
    platform::MoveBytes(Window, Source, Window, m.to, Count);
    WriteIndexed(0x3CE, 0x05, 0x40);
    const pc::Frame frame = Shown();
    EXPECT_EQ(frame.at(0, m.row), m.begun ? 0x11 : 0x77) << "begun rows show memory before it";
    WaitRetraceThenLines(0);
    EXPECT_EQ(Shown().at(0, m.row), 0x77) << "the next frame shows the move";
  }
}

TEST_F(VgaBeam, AWriteDuringTheRetraceShowsInTheWholeFrameAfterIt) {
  // What a program without CPU time does: all its work right as a retrace begins.
  while (InPort(0x3DA) & 0x08) {}
  while (!(InPort(0x3DA) & 0x08)) {}
  const uint64_t retrace = machine.frame_count();
  FillRow(0, 0x55);
  FillRow(199, 0x55);
  const pc::Frame frame = Shown();
  EXPECT_EQ(frame.number, retrace);
  EXPECT_EQ(frame.at(0, 0), 0x55);
  EXPECT_EQ(frame.at(319, 199), 0x55);
}

TEST_F(VgaBeam, ARegisterOfTheScanOutChangesTheRowsBelowTheBeam) {
  WaitRetraceThenLines(60);  // rows 0-29 begun
  OutPort(0x3C6, 0x0F);      // pel mask
  const pc::Frame frame = Shown();
  for (int x = 0; x < 8; ++x) {  // the mask: 11h stays 11h, a byte of 77h would be 07h
    EXPECT_EQ(frame.at(x, 29), 0x11);
    EXPECT_EQ(frame.at(x, 30), 0x11 & 0x0F);
  }
}

TEST_F(VgaBeam, TheStartAddressWrittenMidFrameIsTakenOverAtTheNextRetrace) {
  for (int x = 0; x < RowBytes; ++x)
    PokeByte(Window, static_cast<uint16_t>(100 * RowBytes + x), 0x99);
  WaitRetraceThenLines(150);
  WriteIndexed(0x3D4, 0x0C, static_cast<uint8_t>((100 * RowBytes) >> 8));
  WriteIndexed(0x3D4, 0x0D, static_cast<uint8_t>(100 * RowBytes));
  const pc::Frame frame = Shown();
  EXPECT_EQ(frame.at(0, 0), 0x11) << "the frame under way keeps its start address";
  EXPECT_EQ(frame.at(0, 100), 0x99);
  WaitRetraceThenLines(0);
  EXPECT_EQ(Shown().at(0, 0), 0x99) << "taken over at the retrace";
}

TEST_F(VgaBeam, ADacChangeMidFrameShowsBelowTheBeamInTheSameFrame) {
  SetColour(0x11, {10, 20, 30});
  WaitRetraceThenLines(100);  // rows 0-49 begun, row 50 begins now
  const uint64_t retrace = machine.frame_count();
  SetColour(0x11, {63, 0, 0});
  const pc::Frame frame = Shown();
  EXPECT_EQ(frame.number, retrace);
  EXPECT_EQ(frame.colour_at(0, 0), (pc::DacColour{10, 20, 30}));
  EXPECT_EQ(frame.colour_at(319, 49), (pc::DacColour{10, 20, 30})) << "the row the beam is on";
  EXPECT_EQ(frame.colour_at(0, 50), (pc::DacColour{63, 0, 0})) << "the row the beam begins next";
  EXPECT_EQ(frame.colour_at(319, 199), (pc::DacColour{63, 0, 0}));
  ASSERT_EQ(frame.palette_changes.size(), 1u);
  EXPECT_EQ(frame.palette_changes[0].first_row, 50u);
  EXPECT_EQ(frame.palette[0x11], (pc::DacColour{10, 20, 30})) << "row 0's colours";
  EXPECT_FALSE(machine.unmodelled.seen(
      "DAC colour changed during the display period: shown from the next frame"));
  WaitRetraceThenLines(0);
  const pc::Frame next = Shown();
  EXPECT_TRUE(next.one_palette()) << "nothing of the last frame's change is left";
  EXPECT_EQ(next.colour_at(0, 0), (pc::DacColour{63, 0, 0}));
}

// A colour changed for a band of rows, written again unchanged, an entry no pixel shows
// changed, then both put back: each row shows the colours the beam met as it began it.
TEST_F(VgaBeam, EachRowShowsTheColoursTheBeamMetAndARewriteStartsNoPalette) {
  SetColour(0x11, {1, 1, 1});
  WaitRetraceThenLines(20);  // row 10 next
  SetColour(0x11, {2, 2, 2});
  machine.WaitFor(20 * Line());  // row 20 next
  SetColour(0x11, {2, 2, 2});    // the same colour once more: no new palette
  machine.WaitFor(10 * Line());  // row 25 next
  SetColour(0x12, {5, 5, 5});    // an entry these rows do not show: a palette all the same
  machine.WaitFor(10 * Line());  // row 30 next
  SetColour(0x11, {1, 1, 1});
  SetColour(0x12, {0, 0, 0});
  const pc::Frame frame = Shown();
  struct Expected {
    int row;
    uint8_t level;
  };
  for (const Expected e : {Expected{9, 1}, {10, 2}, {19, 2}, {20, 2}, {29, 2}, {30, 1}, {199, 1}}) {
    EXPECT_EQ(frame.colour_at(100, e.row), (pc::DacColour{e.level, e.level, e.level}))
        << "row " << e.row;
  }
  ASSERT_EQ(frame.palette_changes.size(), 3u);
  EXPECT_EQ(frame.palette_changes[0].first_row, 10u);
  EXPECT_EQ(frame.palette_changes[1].first_row, 25u);
  EXPECT_EQ(frame.palette_changes[1].colours[0x12], (pc::DacColour{5, 5, 5}));
  EXPECT_EQ(frame.palette_changes[2].first_row, 30u);
  EXPECT_EQ(frame.palette_number_of(24), 1u);
  EXPECT_EQ(frame.palette_number_of(29), 2u);
  EXPECT_EQ(frame.palette_number_of(30), 3u);
}

TEST_F(VgaBeam, ADacChangeDuringTheRetraceShowsOnTheWholeFrameAfterIt) {
  SetColour(0x11, {10, 20, 30});
  WaitRetraceThenLines(100);
  SetColour(0x11, {0, 63, 0});  // mid-frame: this frame's lower rows
  while (InPort(0x3DA) & 0x08) {}
  while (!(InPort(0x3DA) & 0x08)) {}
  const uint64_t retrace = machine.frame_count();
  SetColour(0x11, {63, 0, 0});  // in the retrace: all of the next
  const pc::Frame frame = Shown();
  EXPECT_EQ(frame.number, retrace);
  EXPECT_TRUE(frame.one_palette());
  EXPECT_EQ(frame.colour_at(0, 0), (pc::DacColour{63, 0, 0}));
  EXPECT_EQ(frame.colour_at(319, 199), (pc::DacColour{63, 0, 0}));
}

// The screen-off bit blacks the rows the beam begins while it is set, off or on mid-frame.
TEST_F(VgaBeam, TheScreenTurnedOffOrOnMidFrameDarkensOnlyTheRowsBelowOrAbove) {
  SetColour(0x00, {40, 40, 40});  // the index a dark row holds: not black itself
  SetColour(0x11, {10, 20, 30});
  constexpr pc::DacColour Black{0, 0, 0}, Lit{10, 20, 30};
  WaitRetraceThenLines(100);
  WriteIndexed(0x3C4, 0x01, 0x21);  // screen off
  const pc::Frame off = Shown();
  EXPECT_EQ(off.colour_at(0, 49), Lit);
  EXPECT_EQ(off.colour_at(0, 50), Black);
  EXPECT_EQ(off.colour_at(319, 199), Black);
  WaitRetraceThenLines(100);
  WriteIndexed(0x3C4, 0x01, 0x01);  // screen on
  const pc::Frame on = Shown();
  EXPECT_EQ(on.colour_at(0, 0), Black);
  EXPECT_EQ(on.colour_at(319, 49), Black);
  EXPECT_EQ(on.colour_at(0, 50), Lit) << "memory and the DAC show again below the beam";
  EXPECT_EQ(on.colour_at(319, 199), Lit);
}

TEST_F(VgaBeam, ACrtcRetuneAfterTheModeSetTakesEffectFromTheBeamsLine) {
  machine.video_bios.SetMode(0x13);
  WaitRetraceThenLines(100);
  const auto in_display = [] { return (InPort(0x3DA) & 0x01) == 0; };
  ASSERT_TRUE(in_display());
  // 525 lines a frame (20Bh + 2): the total's low byte, its bit 8 clear and bit 9 set.
  UnprotectCrtc();
  WriteIndexed(0x3D4, 0x06, 0x0B);
  OutPort(0x3D4, 0x07);
  const uint8_t overflow = InPort(0x3D5);
  WriteIndexed(0x3D4, 0x07, static_cast<uint8_t>((overflow & ~0x01) | 0x20));
  EXPECT_EQ(machine.vga.timing().total_lines, 525u);
  EXPECT_TRUE(in_display()) << "the beam stays on its line";
  // From one retrace start to the next: a frame of the new timing.
  while (!(InPort(0x3DA) & 0x08)) {}
  const pc::Picoseconds first = machine.clock.now();
  while (InPort(0x3DA) & 0x08) {}
  while (!(InPort(0x3DA) & 0x08)) {}
  EXPECT_EQ(machine.clock.now() - first, 525 * Line());
}

TEST_F(VgaBeam, ALayoutChangeMidFrameLeavesTheRestOfItInTheBorderColour) {
  WaitRetraceThenLines(100);
  InPort(0x3DA);
  OutPort(0x3C0, 0x11);
  OutPort(0x3C0, 0x05);  // overscan colour 5
  OutPort(0x3C0, 0x10);
  OutPort(0x3C0, 0x01);  // 8-bit colour off: 640 pixels a row instead of the frame's 320
  OutPort(0x3C0, 0x20);
  const pc::Frame frame = Shown();
  ASSERT_EQ(frame.width, 320);
  EXPECT_EQ(frame.at(0, 49), 0x11);
  EXPECT_EQ(frame.at(319, 50), 5);
  EXPECT_EQ(frame.at(319, 199), 5);
  EXPECT_TRUE(machine.unmodelled.seen(
      "display layout changed during a frame: the rest of it shows the border"));
  WaitRetraceThenLines(0);
  EXPECT_EQ(Shown().width, 640) << "the next frame takes the new layout";
}

// Text rows drawn cell by cell: a wider layout mid-frame must not draw past the frame's rows.
TEST_F(VgaBeam, AWiderTextLayoutMidFrameStaysInsideTheFrame) {
  struct Widening {
    const char* what;
    uint16_t index_port;
    uint8_t index, value;
  };
  const Widening kWidenings[] = {
      {"90 columns", 0x3D4, 0x01, 0x59},
      {"8-dot characters", 0x3C4, 0x01, 0x01},
  };
  for (const Widening& w : kWidenings) {
    SCOPED_TRACE(w.what);
    machine.video_bios.SetMode(0x03);
    WaitRetraceThenLines(200);
    UnprotectCrtc();
    WriteIndexed(w.index_port, w.index, w.value);
    const pc::Frame frame = Shown();
    ASSERT_TRUE(frame.text);
    EXPECT_EQ(frame.width, 720);
    EXPECT_EQ(frame.pixels.size(), size_t{720} * 400);
    EXPECT_EQ(frame.at(719, 399), 0) << "the rest in the border colour";
  }
}

TEST_F(VgaBeam, AModeSetMidFrameFinishesItWithTheRegistersBeforeIt) {
  WaitRetraceThenLines(100);
  const uint64_t retrace = machine.frame_count();
  FillRow(150, 0x66);
  machine.video_bios.SetMode(0x03);
  ASSERT_FALSE(catcher.frames.empty());
  const pc::Frame& frame = catcher.frames.back();
  EXPECT_EQ(frame.number, retrace);
  EXPECT_FALSE(frame.text) << "composed as the graphics mode stood";
  EXPECT_EQ(frame.at(0, 150), 0x66);
}

}  // namespace
}  // namespace kaax_test
