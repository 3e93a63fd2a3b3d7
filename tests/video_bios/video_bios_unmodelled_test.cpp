// What the video BIOS does not serve, said once: each INT 10h function, sub-function or mode
// it lacks is a line of its own the first time and nothing after; what it serves says nothing.
#include <initializer_list>
#include <string>
#include <vector>

#include "unmodelled_fixture.h"
#include "video_bios_support.h"

namespace kaax_test {
namespace {

using VideoBiosNotices = NoticesTest;

// Sends INT 10h calls to the video BIOS and checks the notices that come out. One table pairs
// register sets with the kind expected for each; the first test sends every entry three times and
// counts lines, and the last sends the same entries to a machine without an output. Calls that are
// served, and the display-combination calls on an EGA, must leave the notice stream empty. A kind
// already noticed stays silent, so each test relies on the fresh machine its fixture brings.
struct UnservedCall {
  platform::Registers regs;
  std::string kind;
};

// The list is built on the first call and shared by the tests that walk it. An entry needs a kind
// no other entry has, because a repeated kind adds no line and the count in the first test would
// be off.
const std::vector<UnservedCall>& UnservedCalls() {
  // A kind names only what tells the missing service apart: AH alone when the whole function is
  // missing, AX when a sub-function is, and BH, BL or AL where these choose further. Colour 0Fh in
  // AL of the pixel call is data and stays out.
  static const std::vector<UnservedCall> calls = {
      {Regs(0x0012), "INT 10h AH=00h AL=12h"},      // 640x480 in 16 colours
      {Regs(0x0007), "INT 10h AH=00h AL=07h"},      // monochrome text
      {Regs(0x0400), "INT 10h AH=04h"},             // light pen
      {Regs(0x0501), "INT 10h AH=05h"},             // select the active page
      {Regs(0x0B00, 0x0001), "INT 10h AH=0Bh"},     // CGA palette
      {Regs(0x0C0F, 0, 10, 10), "INT 10h AH=0Ch"},  // write a pixel
      {Regs(0x1301, 0x0007, 1), "INT 10h AH=13h"},  // write a string
      {Regs(0x1B00), "INT 10h AH=1Bh"},             // state information
      {Regs(0x4F00), "INT 10h AH=4Fh"},             // VESA
      {Regs(0xFF00), "INT 10h AH=FFh"},
      {Regs(0x1000, 0x0101), "INT 10h AX=1000h"},  // one attribute palette register
      {Regs(0x1007, 0x0001), "INT 10h AX=1007h"},
      {Regs(0x101A), "INT 10h AX=101Ah"},                 // colour page state
      {Regs(0x1104), "INT 10h AX=1104h"},                 // load the 8x16 font
      {Regs(0x1130, 0x0200), "INT 10h AX=1130h BH=02h"},  // the 8x14 font
      {Regs(0x1130, 0x0700), "INT 10h AX=1130h BH=07h"},  // the 9x16 font
      {Regs(0x1200, 0x0010), "INT 10h AH=12h BL=10h"},    // EGA information
      {Regs(0x1202, 0x0036), "INT 10h AH=12h BL=36h AL=02h"},
      {Regs(0x1A01, 0x0008), "INT 10h AX=1A01h"},  // write the display combination
  };
  return calls;
}

TEST_F(VideoBiosNotices, EachUnservedCallIsOneLineTheFirstTimeAndNothingAfter) {
  size_t said = 0;
  for (const UnservedCall& call : UnservedCalls()) {
    Int10(call.regs);
    const std::vector<std::string> lines = NoticeLines();
    // The test stops here on a mismatch, since back() needs a line to exist and the running count
    // would be wrong for the entries that follow.
    ASSERT_EQ(lines.size(), said + 1) << call.kind;
    EXPECT_EQ(lines.back(), NoticeLine(call.kind));
    said = lines.size();
    Int10(call.regs);
    Int10(call.regs);
    EXPECT_EQ(NoticeLines().size(), said) << call.kind << " again";
  }
}

TEST_F(VideoBiosNotices, AModeNumberIsOneKindWhetherOrNotTheSetKeepsMemory) {
  Int10Ax(0x0007);
  // 87h is 07h with the keep-memory bit set. Without bit 7 it falls under the kind already
  // noticed, so one line remains and none appears for AL=87h.
  Int10Ax(0x0087);
  EXPECT_EQ(NoticeLines(), std::vector<std::string>{NoticeLine("INT 10h AH=00h AL=07h")});
}

TEST_F(VideoBiosNotices, ServedCallsSayNothingInEitherMode) {
  platform::Registers block_in = Regs(0x1012, 0x0010, 2, 0x0100);
  block_in.es = 0x2000;
  platform::Registers block_out = Regs(0x1017, 0x0010, 2, 0x0200);
  block_out.es = 0x2000;
  // The mode set stands first in the inner list, so the calls after it run in that mode; 93h and
  // 83h repeat both modes with memory kept.
  for (uint16_t mode : std::initializer_list<uint16_t>{0x0003, 0x0013, 0x0093, 0x0083}) {
    for (const platform::Registers& regs :
         std::initializer_list<platform::Registers>{Regs(mode),
                                                    Regs(0x0100, 0, 0x0607),
                                                    Regs(0x0100, 0, 0x2000),
                                                    Regs(0x0200, 0, 0, 0x0510),
                                                    Regs(0x0300),
                                                    Regs(0x0601, 0x0700, 0x0000, 0x184F),
                                                    Regs(0x0702, 0x0700, 0x0101, 0x0505),
                                                    Regs(0x0600, 0x0700, 0, 0x184F),
                                                    Regs(0x0800),
                                                    Regs(0x0941, 0x0007, 3),
                                                    Regs(0x0E41, 0x0007),
                                                    Regs(0x0E07),
                                                    Regs(0x0E08),
                                                    Regs(0x0E0D),
                                                    Regs(0x0E0A),
                                                    Regs(0x0F00),
                                                    Regs(0x1010, 0x0001, 0x2233, 0x1100),
                                                    Regs(0x1015, 0x0001),
                                                    block_in,
                                                    block_out,
                                                    Regs(0x1130, 0x0300),
                                                    Regs(0x1130, 0x0600),
                                                    Regs(0x1201, 0x0036),
                                                    Regs(0x1200, 0x0036),
                                                    Regs(0x1A00)}) {
      Int10(regs);
    }
  }
  machine.video_bios.SetMode(0x03);
  machine.video_bios.SetCursor(2, 3);
  machine.video_bios.Teletype('x');
  EXPECT_EQ(notices.str(), "");
}

class EgaNotices : public NoticesTest {
 protected:
  EgaNotices() : NoticesTest(Ega()) {}
  static pc::MachineOptions Ega() {
    pc::MachineOptions options;
    options.card = pc::CardKind::Ega;
    return options;
  }
};

TEST_F(EgaNotices, TheDisplayCombinationCallAnEgaLacksIsTheCardModelledAndSaysNothing) {
  Int10Ax(0x1A00);
  // On the VGA this call has a kind of its own in the table; here it must be silent.
  Int10Ax(0x1A01);
  EXPECT_EQ(notices.str(), "");
}

using QuietVideoBios = MachineTest;

TEST_F(QuietVideoBios, WithoutAnOutputTheNoticesAreTakenAndNothingIsWritten) {
  std::vector<std::string> kinds;
  // The kinds keep the order of the calls, as both loops walk the same table.
  for (const UnservedCall& call : UnservedCalls()) kinds.emplace_back(call.kind);
  ExpectNoticedButNothingWritten(
      machine,
      [] {
        for (const UnservedCall& call : UnservedCalls()) Int10(call.regs);
      },
      kinds);
}

}  // namespace
}  // namespace kaax_test
