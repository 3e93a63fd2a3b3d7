// kaax --cycles and --timing: a pass whose work takes more than a frame at the speed given
// misses its retrace, as the DOS build's check variant counts it, and with no CPU time none does.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/exit_codes.h"
#include "host_test_support.h"
#include "platform/platform.h"
#include "show/show.h"

namespace kaax_test {
namespace {

constexpr uint16_t Pixels = 1000;  // 25 instructions each and DOSBox's write delay

// A frame loop in miniature: a key test, a thousand pixels of a line, the page flip's wait,
// steady all along (no text change), until a key comes.
void PixelLoop() {
  TextPhase = 2;
  platform::Registers regs{};
  regs.ax = 0x0013;
  platform::Interrupt(0x10, regs);
  while (!platform::KeyAvailable()) {
    for (uint16_t i = 0; i < Pixels; ++i) {
      platform::OutPortWord(0x3C4, 0x0102);
      platform::PokeByte(0xA000, i, 7);
    }
    while (platform::InPort(0x3DA) & 0x08) {}
    while (!(platform::InPort(0x3DA) & 0x08)) {}
  }
}

struct TimingCase {
  const char* cycles;
  const char* file;  // what --timing writes: KAAXTIME.TXT's three lines
};
// 300 frames: the first key test is the preparation's, the second starts the first pass.
// At 3000 a pass is 27000 cycles, 9 ms; at 1800 26000 cycles, 14.4 ms: more than a frame.
const TimingCase kTimingCases[] = {
    {"none",
     "passes 299 missed 0 retraces 0\r\ntext changes: passes 0 missed 0 retraces 0\r\n"
     "elsewhere: passes 299 missed 0 retraces 0\r\n"},
    // The mode set's own time puts the first pass a retrace later.
    {"3000",
     "passes 298 missed 0 retraces 0\r\ntext changes: passes 0 missed 0 retraces 0\r\n"
     "elsewhere: passes 298 missed 0 retraces 0\r\n"},
    // Two frames a pass; the first has no retrace before it to be measured from.
    {"1800",
     "passes 148 missed 147 retraces 147\r\ntext changes: passes 0 missed 0 retraces 0\r\n"
     "elsewhere: passes 148 missed 147 retraces 147\r\n"},
};

class KaaxTiming : public ScratchFolderTest {};

TEST_F(KaaxTiming, APassLongerThanAFrameAtTheGivenSpeedMissesItsRetrace) {
  for (const TimingCase& c : kTimingCases) {
    SCOPED_TRACE(c.cycles);
    const KaaxRun run = RunKaaxWith(
        {"--headless", "--cycles", c.cycles, "--until", "300", "--timing", PathOf("timing.txt")},
        PixelLoop);
    ASSERT_EQ(run.exit_code, host::ExitStoppedByUntil) << run.err;
    std::ifstream in(folder / "timing.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.file);
    EXPECT_NE(run.err.find("kaax: timing at "), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace kaax_test
