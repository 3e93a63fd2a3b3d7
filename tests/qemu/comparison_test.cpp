// The intro booted from its floppy in QEMU and on the emulated PC, compared dump for dump and
// pass by pass: the check floppy and kaax --headless --dump, same seed, data files and passes.
#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dump_comparison.h"
#include "platform/dump_layout.h"
#include "qemu_support.h"

namespace kaax_test {
namespace {

// The emulated PC's dump (HOST.DMP) and, with `sums`, its pass sums (HOST.SUM) in `folder`.
void RunHost(const std::filesystem::path& folder, uint32_t passes, bool sums) {
  std::filesystem::copy_file(KAAX_PICTURE_FILE, folder / "kaax.dat");
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, folder / "kaax.ovr");
  const std::string host = fmt::format(
      "cd '{}' && '{}' --headless --seed {} --dump {}:HOST.DMP{} > host.log 2>&1", folder.string(),
      KAAX_HOST_PROGRAM, ComparisonSeed, passes, sums ? " --pass-sums HOST.SUM" : "");
  EXPECT_EQ(std::system(host.c_str()), 0) << host;
}

// The check floppy after `passes` passes, under the VGA status of `vga`; its files by name.
QemuCheck RunQemu(const std::filesystem::path& folder, uint32_t passes, bool sums,
                  const char* vga) {
  const std::string tail =
      fmt::format(" {} {} DUMP{}", passes, ComparisonSeed, sums ? " SUMS" : "");
  QemuCheck check = RunCheckFloppy(folder, tail, vga);
  EXPECT_EQ(check.output.error, "") << "QEMU's debug console in " << folder;
  EXPECT_EQ(check.exit_status, 1) << "QEMU did not end through the exit device with code 0";
  EXPECT_EQ(check.output.exit_code, 0);
  return check;
}

struct Comparison {
  PassCase pass;
  const char* vga;
};

std::vector<Comparison> Comparisons() {
  std::vector<Comparison> comparisons;
  for (const PassCase& pass : kPassCases) comparisons.push_back({pass, ToggledRetrace});
  // The status as the CRTC's timing gives it: the show at 70 Hz, as a viewer sees it.
  comparisons.push_back({kPassCases[3], PreciseRetrace});
  return comparisons;
}

void PrintTo(const Comparison& comparison, std::ostream* out) {
  PrintTo(comparison.pass, out);
  *out << ", QEMU -vga " << comparison.vga;
}

class QemuComparison : public ::testing::TestWithParam<Comparison> {};

TEST_P(QemuComparison, DumpsOfQemuAndTheEmulatedPcAreByteIdentical) {
  const auto& [pass, vga] = GetParam();
  const std::filesystem::path folder = FreshFolder("run");
  const QemuCheck qemu = RunQemu(folder, pass.passes, false, vga);
  RunHost(folder, pass.passes, false);
  ASSERT_FALSE(HasFailure());

  const std::vector<uint8_t>& theirs = qemu.output.files.at("DUMP");
  const std::vector<uint8_t> emulated = ReadBytes(folder / "HOST.DMP");
  ASSERT_EQ(emulated.size(), dump_layout::TotalBytes);
  ASSERT_EQ(theirs.size(), dump_layout::TotalBytes)
      << "the check floppy wrote a dump of another size";
  const std::string difference = FirstDumpDifference("QEMU", theirs, emulated);
  ASSERT_TRUE(difference.empty()) << "after " << pass.passes << " passes (" << pass.moment << "), "
                                  << difference;
  RecordProperty("qemu_seconds", fmt::format("{:.1f}", qemu.seconds));
  std::printf("dumps of %zu bytes after %u passes identical (-vga %s); QEMU took %.1f s\n",
              theirs.size(), pass.passes, vga, qemu.seconds);
}

INSTANTIATE_TEST_SUITE_P(PassCounts, QemuComparison, ::testing::ValuesIn(Comparisons()),
                         [](const ::testing::TestParamInfo<Comparison>& param_info) {
                           return "After" + std::to_string(param_info.param.pass.passes) +
                                  "Passes" +
                                  (param_info.param.vga == PreciseRetrace ? "PreciseRetrace" : "");
                         });

// At the first pass whose sums differ, both machines run again to that pass and their full
// dumps say where the display differs.
TEST(QemuPassSums, EveryPassOfTwoThousandLeavesTheSameDisplayOnBothMachines) {
  const std::filesystem::path folder = FreshFolder("run");
  const QemuCheck qemu = RunQemu(folder, SumsPasses, true, ToggledRetrace);
  RunHost(folder, SumsPasses, true);
  ASSERT_FALSE(HasFailure());

  const std::vector<std::string> theirs = SumsLines(qemu.output.files.at("SUMS"));
  const std::vector<std::string> emulated = SumsLines(ReadBytes(folder / "HOST.SUM"));
  ASSERT_EQ(emulated.size(), SumsPasses + 1) << "kaax wrote no line for some pass";
  ASSERT_EQ(theirs.size(), SumsPasses + 1) << "the check floppy wrote no line for some pass";
  for (uint32_t pass = 0; pass <= SumsPasses; ++pass) {
    if (theirs[pass] == emulated[pass]) continue;
    const std::filesystem::path again = FreshFolder("again");
    QemuCheck dump = RunQemu(again, pass, false, ToggledRetrace);
    RunHost(again, pass, false);
    FAIL() << "after " << pass << " passes the sums differ\n  QEMU:        " << theirs[pass]
           << "\n  emulated PC: " << emulated[pass] << "\n  the dumps after " << pass << " passes: "
           << FirstDumpDifference("QEMU", dump.output.files["DUMP"], ReadBytes(again / "HOST.DMP"));
  }
  const std::string difference =
      FirstDumpDifference("QEMU", qemu.output.files.at("DUMP"), ReadBytes(folder / "HOST.DMP"));
  EXPECT_TRUE(difference.empty()) << "after " << SumsPasses << " passes, " << difference;
  RecordProperty("qemu_seconds", fmt::format("{:.1f}", qemu.seconds));
  std::printf("pass sums of %u passes identical; QEMU took %.1f s\n", SumsPasses, qemu.seconds);
}

}  // namespace
}  // namespace kaax_test
