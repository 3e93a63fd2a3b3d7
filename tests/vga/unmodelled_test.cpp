// What the VGA and the machine do not model, said once: each port, register index and interrupt
// a program may touch with nothing behind it gives its one line; a modelled one gives none.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "machine_fixture.h"
#include "platform/pc/unmodelled.h"
#include "platform/platform.h"
#include "vga_test_support.h"

namespace kaax_test {
namespace {

using platform::InPort;
using platform::OutPort;

constexpr uint16_t AttributePort = 0x3C0;
constexpr uint16_t Status = 0x3DA;

void Int(uint8_t number, uint16_t ax) {
  platform::Registers regs{};
  regs.ax = ax;
  platform::Interrupt(number, regs);
}

// From wherever the display is to the start of the display period after the next retrace.
void ShowADisplayPeriod() {
  while (InPort(0x3DA) & 0x08) {}
  while (!(InPort(0x3DA) & 0x08)) {}
  while (InPort(0x3DA) & 0x01) {}
}

struct Touch {
  const char* name;    // the test's name
  void (*touch)();     // what the program does
  const char* notice;  // the kind said; "" for a modelled one
};

const Touch kUnmodelled[] = {
    // Ports no device owns, and interrupts without a handler.
    {"SpeakerPortRead", [] { InPort(0x61); }, "port 61h read"},
    {"SpeakerPortWritten", [] { OutPort(0x61, 0x03); }, "port 61h written"},
    {"TimerControlWritten", [] { OutPort(0x43, 0x36); }, "port 43h written"},
    {"DosInterrupt", [] { Int(0x21, 0x4C00); }, "INT 21h"},
    {"MouseInterrupt", [] { Int(0x33, 0x0000); }, "INT 33h"},
    // Ports of the VGA's range with nothing of the card's behind them.
    {"VideoSubsystemEnableWritten", [] { OutPort(0x3C3, 0x01); }, "port 3C3h written"},
    {"VideoSubsystemEnableRead", [] { InPort(0x3C3); }, "port 3C3h read"},
    {"CgaModeControlWritten", [] { OutPort(0x3D8, 0x09); }, "port 3D8h written"},
    {"MdaModeControlRead", [] { InPort(0x3B8); }, "port 3B8h read"},
    {"FeatureControlWritten", [] { OutPort(0x3DA, 0x00); }, "port 3DAh written"},
    {"InputStatus0Read", [] { InPort(0x3C2); }, "port 3C2h read"},
    {"AttributeReadPortWritten", [] { OutPort(0x3C1, 0x00); }, "port 3C1h written"},
    // Register indices with no register behind them.
    {"SequencerRegister07Written", [] { WriteIndexed(0x3C4, 0x07, 0x01); },
     "Sequencer register 07h written"},
    {"SequencerRegister05Read", [] { ReadIndexed(0x3C4, 0x05); }, "Sequencer register 05h read"},
    {"GraphicsRegister09Written", [] { WriteIndexed(0x3CE, 0x09, 0x01); },
     "Graphics Controller register 09h written"},
    {"GraphicsRegister0FRead", [] { ReadIndexed(0x3CE, 0x0F); },
     "Graphics Controller register 0Fh read"},
    {"CrtcRegister19Written", [] { WriteIndexed(0x3D4, 0x19, 0x01); }, "CRTC register 19h written"},
    {"CrtcRegister1FRead", [] { ReadIndexed(0x3D4, 0x1F); }, "CRTC register 1Fh read"},
    {"AttributeRegister15Written",
     [] {
       InPort(Status);
       OutPort(AttributePort, 0x35);  // 15h, with the palette address source kept on
       OutPort(AttributePort, 0x00);
     },
     "Attribute Controller register 15h written"},
    {"AttributeRegister1FRead",
     [] {
       InPort(Status);
       OutPort(AttributePort, 0x3F);
       InPort(0x3C1);
     },
     "Attribute Controller register 1Fh read"},
    // What the scan-out leaves out, said as a display period begins that would show it.
    {"LineCompareSplit",
     [] {
       // The split at line 40 of the 70 Hz modes: bits 8 and 9 cleared in 07h and 09h.
       WriteIndexed(0x3D4, 0x07, static_cast<uint8_t>(ReadIndexed(0x3D4, 0x07) & ~0x10));
       WriteIndexed(0x3D4, 0x09, static_cast<uint8_t>(ReadIndexed(0x3D4, 0x09) & ~0x40));
       WriteIndexed(0x3D4, 0x18, 0x40);
       ShowADisplayPeriod();
     },
     "CRTC line compare (18h) inside the display period: no split screen"},
    {"PresetRowScan",
     [] {
       WriteIndexed(0x3D4, 0x08, 0x03);
       ShowADisplayPeriod();
     },
     "CRTC preset row scan (08h) other than 0: not applied"},
    {"TextModePanning",
     [] {
       Int(0x10, 0x0003);
       InPort(Status);
       OutPort(AttributePort, 0x33);
       OutPort(AttributePort, 0x02);  // 3 dots with 9-dot characters
       ShowADisplayPeriod();
     },
     "Attribute pel panning (13h) in text mode: not applied"},
};

const Touch kModelled[] = {
    {"MapMaskWrittenAndRead",
     [] {
       WriteIndexed(0x3C4, 0x02, 0x0F);
       ReadIndexed(0x3C4, 0x02);
     },
     ""},
    {"ResetWritten", [] { WriteIndexed(0x3C4, 0x00, 0x03); }, ""},  // kept for read-back only
    {"BitMaskWrittenAndRead",
     [] {
       WriteIndexed(0x3CE, 0x08, 0xFF);
       ReadIndexed(0x3CE, 0x08);
     },
     ""},
    {"HorizontalRetraceWritten",
     [] {
       UnprotectCrtc();
       WriteIndexed(0x3D4, 0x04, 0x54);
     },
     ""},  // read-back only
    {"PresetRowScanRead", [] { ReadIndexed(0x3D4, 0x08); }, ""},
    {"LineCompareWritten", [] { WriteIndexed(0x3D4, 0x18, 0xFF); }, ""},
    {"AttributeModeControlWritten",
     [] {
       InPort(Status);
       OutPort(AttributePort, 0x30);
       OutPort(AttributePort, 0x41);
     },
     ""},
    {"DacLoadedAndRead",
     [] {
       OutPort(0x3C8, 0x10);
       for (int i = 0; i < 3; ++i) OutPort(0x3C9, 0x3F);
       OutPort(0x3C7, 0x10);
       InPort(0x3C9);
       InPort(0x3C6);
     },
     ""},
    {"MiscOutputWrittenAndRead",
     [] {
       OutPort(0x3C2, 0x63);
       InPort(0x3CC);
     },
     ""},
    {"FeatureControlRead", [] { InPort(0x3CA); }, ""},
    {"InputStatus1Read", [] { InPort(Status); }, ""},
    // With colour addressing the mono set is not decoded: it reads open bus and takes nothing.
    {"MonoCrtcPortsWithColourAddressing",
     [] {
       OutPort(0x3B4, 0x0C);
       InPort(0x3B5);
       InPort(0x3BA);
       OutPort(0x3BA, 0);
     },
     ""},
    {"VideoBiosSetMode", [] { Int(0x10, 0x0013); }, ""},
    {"TextModeShownWithItsOwnPanning",
     [] {
       Int(0x10, 0x0003);  // 9-dot characters, panning 8: no shift
       ShowADisplayPeriod();
     },
     ""},
};

// The notices go to a stream of the test's own, made before the machine.
struct NoticeStream {
  std::ostringstream notices;
};

pc::MachineOptions WithOutput(std::ostream* output) {
  pc::MachineOptions options;
  options.unmodelled_output = output;
  return options;
}

// The parameter's base first: behind the machine it would lie further from the object's start
// than the sanitizer's check of dynamic types believes an object can reach.
class Unmodelled : public ::testing::WithParamInterface<Touch>,
                   protected NoticeStream,
                   public MachineTest {
 protected:
  Unmodelled() : MachineTest(WithOutput(&notices)) {}
};

std::string TouchName(const ::testing::TestParamInfo<Touch>& touch) { return touch.param.name; }

std::string Line(const char* notice) { return std::string("kaax: not modelled: ") + notice + "\n"; }

TEST_P(Unmodelled, IsSaidInOneLineOnceHoweverOftenItComes) {
  notices.str("");
  GetParam().touch();
  EXPECT_EQ(notices.str(), Line(GetParam().notice));
  GetParam().touch();
  GetParam().touch();
  EXPECT_EQ(notices.str(), Line(GetParam().notice)) << "said again";
}

INSTANTIATE_TEST_SUITE_P(Touches, Unmodelled, ::testing::ValuesIn(kUnmodelled), TouchName);

class Modelled : public Unmodelled {};

TEST_P(Modelled, IsNotSaid) {
  notices.str("");
  GetParam().touch();
  EXPECT_EQ(notices.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Touches, Modelled, ::testing::ValuesIn(kModelled), TouchName);

class NoticeOrder : protected NoticeStream, public MachineTest {
 protected:
  NoticeOrder() : MachineTest(WithOutput(&notices)) {}
};

TEST_F(NoticeOrder, EachKindIsSaidOnceInTheOrderTheyFirstCame) {
  notices.str("");
  for (int round = 0; round < 3; ++round) {
    InPort(0x61);
    WriteIndexed(0x3C4, 0x07, 0x00);
    Int(0x21, 0x3000);
    OutPort(0x61, 0x00);  // the same port written: a kind of its own
  }
  EXPECT_EQ(notices.str(), Line("port 61h read") + Line("Sequencer register 07h written") +
                               Line("INT 21h") + Line("port 61h written"));
}

TEST(UnmodelledKinds, NumbersAreInHexadecimalAsTheManualsWriteThem) {
  std::ostringstream said;
  pc::UnmodelledNotices notices(&said);
  notices.Note("register", 0x7, "read");
  notices.Note("port", 0x3C3);
  notices.Note("function", 0x1A00, "called");
  notices.Note("address", 0xABCDE);
  notices.Note("INT 10h AH=0Bh");
  EXPECT_EQ(said.str(), Line("register 07h read") + Line("port 3C3h") +
                            Line("function 1A00h called") + Line("address ABCDEh") +
                            Line("INT 10h AH=0Bh"));
  EXPECT_TRUE(notices.seen("port 3C3h"));
}

TEST(UnmodelledWithoutOutput, NothingIsWritten) {
  pc::Machine machine;  // no unmodelled_output
  pc::ContractBinding binding(machine);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  for (const Touch& touch : kUnmodelled) touch.touch();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace kaax_test
