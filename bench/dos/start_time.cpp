// STARTUP.COM: the intro (with the hooks of KAAX_PASS_COST) timed on the PIT from its first
// statement to the frame loop's first key test, written to STARTUP.TXT as "startup counts C"
// (C at 1193182 a second), then Space ends it. Seeded with 7 and drawn with the emulated PC's
// glyphs, as KAAXCHK 300 7 and kaax --seed 7 draw; the DOSBox start-up test reads it.
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"
#include "result_file.h"

extern "C" {
void CheckInstallFont();
void CheckRemoveFont();
}

namespace {

constexpr char ResultName[] = "STARTUP.TXT";
constexpr uint16_t FrameLoopKeyTest = 2;  // the first is the preparation's
constexpr uint16_t SpaceKey = 0x3920;

// Channel 0 of the PIT in mode 2, which counts down by one (the BIOS's mode 3 counts by two),
// with the BIOS's divisor 65536, so the timer ticks keep their rate.
constexpr uint16_t PitControl = 0x43;
constexpr uint16_t PitChannel0 = 0x40;
constexpr uint8_t Channel0Mode2 = 0x34;
constexpr uint8_t Channel0Mode3 = 0x36;
constexpr uint8_t LatchChannel0 = 0x00;

uint32_t StartTime = 0;
uint16_t KeyTests = 0;

void SetPitMode(uint8_t mode) {
  platform::OutPort(PitControl, mode);
  platform::OutPort(PitChannel0, 0);
  platform::OutPort(PitChannel0, 0);
}

// The timer ticks since midnight above, the PIT's count within the tick below.
uint32_t PitTime() {
  for (;;) {
    const uint16_t ticks = platform::PeekWord(real_pc::BiosDataSegment, real_pc::TimerTicks);
    platform::OutPort(PitControl, LatchChannel0);
    const uint8_t low = platform::InPort(PitChannel0);
    const uint8_t high = platform::InPort(PitChannel0);
    if (platform::PeekWord(real_pc::BiosDataSegment, real_pc::TimerTicks) != ticks) continue;
    const auto count = static_cast<uint16_t>(low | high << 8);
    return static_cast<uint32_t>(ticks) << 16 | static_cast<uint16_t>(0 - count);
  }
}

void WriteResult(uint32_t counts) {
  const uint16_t handle = bench_dos::CreateResultFile(ResultName);
  real_pc::TextBuffer<32> line;
  line.Append("startup counts ");
  line.AppendNumber(counts);
  line.Append("\r\n");
  bench_dos::WriteResultText(handle, line);
  bench_dos::CloseResultFile(handle);
}

}  // namespace

namespace real_pc {

void CheckStart() {
  CheckInstallFont();
  SetPitMode(Channel0Mode2);
  StartTime = PitTime();
}

bool CheckSeed(uint32_t& seed) {
  seed = 7;
  return true;
}

void CheckKeyTest() {
  if (++KeyTests != FrameLoopKeyTest) return;
  const uint32_t counts = PitTime() - StartTime;
  SetPitMode(Channel0Mode3);
  CheckRemoveFont();
  WriteResult(counts);
  platform::Registers regs{};
  regs.set_ah(StoreKey);
  regs.cx = SpaceKey;
  platform::Interrupt(KeyboardBios, regs);
}

void CheckStatusRead(uint16_t, uint8_t) {}
void CheckTextChangePass() {}
void CheckEnd() {}

}  // namespace real_pc
