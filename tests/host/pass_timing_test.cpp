// kaax --cycles and --timing: a pass whose work takes more than a frame at the speed given
// misses its retrace, as the DOS build's check variant counts it, and with no CPU time none does.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
  bool every_pass_misses;  // else none does
};
// At 3000 a pass is 27000 cycles, 9 ms; at 1800 26000 cycles, 14.4 ms: more than a frame.
const TimingCase kTimingCases[] = {{"none", false}, {"3000", false}, {"1800", true}};

struct Counts {
  long passes = -1, missed = -1, retraces = -1;
};

// KAAXTIME.TXT's three lines: all passes, the text changes' and the others'.
std::vector<Counts> ReadTiming(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<Counts> lines;
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "lines end in CR LF: " << line;
    Counts c;
    const size_t at = line.find("passes ");
    EXPECT_EQ(std::sscanf(line.c_str() + at, "passes %ld missed %ld retraces %ld", &c.passes,
                          &c.missed, &c.retraces),
              3)
        << line;
    lines.push_back(c);
  }
  return lines;
}

class KaaxTiming : public ScratchFolder {};

// 300 frames: about 300 passes, or about 150 that each take two frames. The first pass has no
// retrace before it to be measured from, so it never counts as missed.
TEST_F(KaaxTiming, APassLongerThanAFrameAtTheGivenSpeedMissesItsRetrace) {
  for (const TimingCase& c : kTimingCases) {
    SCOPED_TRACE(c.cycles);
    const KaaxRun run = RunKaaxWith(
        {"--headless", "--cycles", c.cycles, "--until", "300", "--timing", PathOf("timing.txt")},
        PixelLoop);
    ASSERT_EQ(run.exit_code, host::ExitStoppedByUntil) << run.err;
    const std::vector<Counts> lines = ReadTiming(folder / "timing.txt");
    ASSERT_EQ(lines.size(), 3u);
    const Counts& all = lines[0];
    EXPECT_EQ(lines[1].passes, 0) << "no text change in this loop";
    EXPECT_EQ(lines[2].passes, all.passes);
    if (c.every_pass_misses) {
      EXPECT_NEAR(static_cast<double>(all.passes), 149, 2);
      EXPECT_EQ(all.missed, all.passes - 1);
      EXPECT_EQ(all.retraces, all.missed) << "one retrace unseen a pass";
    } else {
      EXPECT_NEAR(static_cast<double>(all.passes), 298, 2);
      EXPECT_EQ(all.missed, 0);
      EXPECT_EQ(all.retraces, 0);
    }
    EXPECT_NE(run.err.find("kaax: timing at "), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace kaax_test
