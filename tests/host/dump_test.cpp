// kaax --dump and --pass-sums: the sums hash the display the dump holds, a line after every pass;
// a missing folder is a usage error before the run, and a file that cannot be written stops
// the run instead of letting it show on.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host_test_support.h"
#include "platform/dump_layout.h"
#include "platform/pc/vga/ports.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;

// A frame loop in miniature: a key test and a retrace wait per pass, until a key comes.
void KeyTestingLoop() {
  while (!platform::KeyAvailable()) {
    while (platform::InPort(InputStatus1ColourPort) & 0x08) {}
    while (!(platform::InPort(InputStatus1ColourPort) & 0x08)) {}
  }
}

// The same loop in mode 13h, each pass leaving its number in display memory and the DAC.
void NumberingLoop() {
  platform::Registers regs{};
  regs.ax = 0x0013;
  platform::Interrupt(0x10, regs);
  uint8_t pass = 0;
  while (!platform::KeyAvailable()) {
    platform::PokeByte(0xA000, static_cast<uint16_t>(0x1000 + pass),
                       static_cast<uint8_t>(0x80 + pass));
    platform::OutPort(DacWriteIndexPort, pass);
    for (int level = 0; level < 3; ++level)
      platform::OutPort(DacDataPort, static_cast<uint8_t>(pass + level));
    ++pass;
    while (platform::InPort(InputStatus1ColourPort) & 0x08) {}
    while (!(platform::InPort(InputStatus1ColourPort) & 0x08)) {}
  }
}

// The pass sums' hash as the format states it: bytes four at a time as little-endian words,
// h = (h xor word) * 16777619 from 2166136261, modulo 2^32.
uint32_t Hash(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  uint32_t h = 2166136261u;
  for (size_t i = from; i < from + count; i += 4) {
    const uint32_t word = static_cast<uint32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                                bytes[i + 3] << 24);
    h = (h ^ word) * 16777619u;
  }
  return h;
}

class KaaxDump : public ScratchFolder {
 protected:
  std::vector<uint8_t> Bytes(std::string_view name) const {
    std::ifstream in(folder / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
};

// Line n after n passes, 0 to the dump's; the dump's line hashes the dump's own planes, DAC and
// start address.
TEST_F(KaaxDump, PassSumsHashTheDisplayAfterEveryPassUpToTheDump) {
  const KaaxRun run = RunKaaxWith({"--headless", "--until", "2000", "--dump",
                                   "3:" + PathOf("d.bin"), "--pass-sums", PathOf("s.txt")},
                                  NumberingLoop);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<uint8_t> sums = Bytes("s.txt");
  ASSERT_EQ(sums.size(), 4u * dump_layout::SumsLineBytes);
  const std::string text(sums.begin(), sums.end());
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size(); at += dump_layout::SumsLineBytes)
    lines.push_back(text.substr(at, dump_layout::SumsLineBytes));

  const std::vector<uint8_t> dump = Bytes("d.bin");
  ASSERT_EQ(dump.size(), dump_layout::TotalBytes);
  constexpr size_t Plane = dump_layout::PlaneBytes;
  const size_t dac = 4 * Plane, start = dac + dump_layout::DacBytes;
  EXPECT_EQ(lines[3],
            fmt::format("00003 {:08X} {:08X} {:08X} {:08X} {:08X} {:02X}{:02X}\r\n",
                        Hash(dump, 0, Plane), Hash(dump, Plane, Plane),
                        Hash(dump, 2 * Plane, Plane), Hash(dump, 3 * Plane, Plane),
                        Hash(dump, dac, dump_layout::DacBytes), dump[start], dump[start + 1]));
  for (size_t n = 0; n < lines.size(); ++n) {
    EXPECT_EQ(lines[n].substr(0, 6), fmt::format("{:05} ", n));
    if (n > 0) {
      EXPECT_NE(lines[n].substr(6, 45), lines[n - 1].substr(6, 45))
          << "pass " << n << " changed planes and DAC";
    }
  }
}

TEST_F(KaaxDump, PassSumsWithoutADumpAreAUsageError) {
  const KaaxRun run = RunKaaxWith({"--headless", "--pass-sums", PathOf("s.txt")}, KeyTestingLoop);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--pass-sums"), std::string::npos) << run.err;
}

TEST_F(KaaxDump, PassSumsThatCannotBeWrittenStopTheRunBeforeTheProgram) {
  std::filesystem::create_directories(folder / "taken");
  const KaaxRun run = RunKaaxWith({"--headless", "--until", "2000", "--dump",
                                   "3:" + PathOf("d.bin"), "--pass-sums", PathOf("taken")},
                                  KeyTestingLoop);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "d.bin")) << "the program ran";
}

TEST_F(KaaxDump, AFolderThatDoesNotExistIsAUsageError) {
  const KaaxRun run =
      RunKaaxWith({"--headless", "--dump", "3:" + PathOf("missing/d.bin")}, KeyTestingLoop);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--dump"), std::string::npos) << run.err;
}

TEST_F(KaaxDump, AnUnwritableFileStopsTheRunAtTheDumpWithExitCode1) {
  // The dump's name is a folder: opening it fails at the pass the dump belongs to. --until is
  // only the safety net that keeps a regression from running forever.
  std::filesystem::create_directories(folder / "taken");
  const KaaxRun run = RunKaaxWith(
      {"--headless", "--until", "2000", "--dump", "3:" + PathOf("taken")}, KeyTestingLoop);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kaax_test
