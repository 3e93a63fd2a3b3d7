// The check variant's timing (KAAX_CHECK only): the frame loop's retrace starts measured on the
// PIT, the passes that missed one counted apart for the text changes, and KAAXTIME.TXT.
#ifdef KAAX_CHECK

#include "platform/dump_layout.h"
#include "platform/pc/vga/ports.h"
#include "platform/real_pc/check.h"
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"

namespace {

// ---- The timer: channel 0 of the PIT as a clock of 1.193182 MHz -----------------------------
// Set to mode 2 with the BIOS's divisor 65536, so it counts down by one and the timer ticks
// keep their rate; mode 3, the BIOS's, counts by two and cannot be read as one clock.
constexpr uint16_t PitControl = 0x43;
constexpr uint16_t PitChannel0 = 0x40;
constexpr uint8_t Channel0Mode2 = 0x34;  // channel 0, low then high byte, mode 2, binary
constexpr uint8_t Channel0Mode3 = 0x36;  // the BIOS's setting: mode 3
constexpr uint8_t LatchChannel0 = 0x00;
// One frame of the VGA's 70 Hz modes in PIT counts: 1193182 / 70.086.
constexpr uint32_t FrameCounts = 17025;

constexpr uint8_t VerticalRetrace = 0x08;  // input status 1, bit 3

bool InFrameLoop = false;
bool LastReadInRetrace = false;
bool HaveRetraceStart = false;
uint32_t LastRetraceStart = 0;
bool PassMissed = false;
uint16_t PassMissedRetraces = 0;

// A text change's two passes wait on retraces for their scroll steps and draw the text pixel
// by pixel, by design; every other pass must fit its frame. The program says which pass is one
// of the two.
bool PassIsTextChange = false;

// The passes of one kind, how many of them missed a retrace, and the retraces that went by unseen.
struct PassTiming {
  uint16_t passes;
  uint16_t missed;
  uint16_t retraces;

  void Count(bool missedOne, uint16_t unseen) {
    ++passes;
    if (missedOne) ++missed;
    retraces = static_cast<uint16_t>(retraces + unseen);
  }
};
PassTiming TextChangeTiming = {};
PassTiming OtherTiming = {};

uint32_t PitTime() {
  for (;;) {
    const uint16_t ticks = platform::PeekWord(real_pc::BiosDataSegment, real_pc::TimerTicks);
    platform::OutPort(PitControl, LatchChannel0);
    const uint8_t low = platform::InPort(PitChannel0);
    const uint8_t high = platform::InPort(PitChannel0);
    // A timer interrupt between the two tick reads would pair a count with the wrong tick.
    if (platform::PeekWord(real_pc::BiosDataSegment, real_pc::TimerTicks) != ticks) continue;
    const auto count = static_cast<uint16_t>(low | high << 8);
    return static_cast<uint32_t>(ticks) << 16 | static_cast<uint16_t>(0 - count);
  }
}

void SetPitMode(uint8_t mode) {
  platform::OutPort(PitControl, mode);
  platform::OutPort(PitChannel0, 0);
  platform::OutPort(PitChannel0, 0);
}

// The timing figures as text: three lines of at most 56 characters, numbers of five digits.
using TimingText = real_pc::TextBuffer<3 * 56>;

void AppendTiming(TimingText& out, const char* what, const PassTiming& timing) {
  out.Append(what);
  out.AppendNumber(timing.passes);
  out.Append(" missed ");
  out.AppendNumber(timing.missed);
  out.Append(" retraces ");
  out.AppendNumber(timing.retraces);
  out.Append("\r\n");
}

}  // namespace

namespace check {

void TimingStart() { SetPitMode(Channel0Mode2); }

void TimingKeyTest(uint16_t keyTest) {
  if (keyTest == dump_layout::KeyTestsBeforeFrameLoop + 1) {
    InFrameLoop = true;
    HaveRetraceStart = false;  // the preparation's last wait is no measure for the first pass
  } else if (InFrameLoop) {
    (PassIsTextChange ? TextChangeTiming : OtherTiming).Count(PassMissed, PassMissedRetraces);
  }
  PassIsTextChange = false;
  PassMissed = false;
  PassMissedRetraces = 0;
}

void TimingTextChangePass() { PassIsTextChange = true; }

// A retrace start is the first of the program's status reads to find the retrace bit set.
void TimingStatusRead(uint16_t port, uint8_t value) {
  if (port != pc::vga::InputStatus1ColourPort) return;
  const bool inRetrace = (value & VerticalRetrace) != 0;
  if (inRetrace && !LastReadInRetrace && InFrameLoop) {
    const uint32_t now = PitTime();
    if (HaveRetraceStart) {
      const uint32_t frames = (now - LastRetraceStart + FrameCounts / 2) / FrameCounts;
      if (frames >= 2 && frames < 0x8000) {
        PassMissed = true;
        PassMissedRetraces = static_cast<uint16_t>(PassMissedRetraces + frames - 1);
      }
    }
    LastRetraceStart = now;
    HaveRetraceStart = true;
  }
  LastReadInRetrace = inRetrace;
}

// Three lines: all passes, the text changes' and the others', each "passes N missed M retraces
// R". A file that cannot be made is left out: the program is ending.
void TimingEnd() {
  SetPitMode(Channel0Mode3);
  const int16_t handle = TryCreate("KAAXTIME.TXT");
  if (handle < 0) return;
  const PassTiming all = {static_cast<uint16_t>(TextChangeTiming.passes + OtherTiming.passes),
                          static_cast<uint16_t>(TextChangeTiming.missed + OtherTiming.missed),
                          static_cast<uint16_t>(TextChangeTiming.retraces + OtherTiming.retraces)};
  TimingText out;
  AppendTiming(out, "passes ", all);
  AppendTiming(out, "text changes: passes ", TextChangeTiming);
  AppendTiming(out, "elsewhere: passes ", OtherTiming);
  WriteNear(handle, out.text, out.length);
  Close(handle);
}

}  // namespace check

#endif  // KAAX_CHECK
