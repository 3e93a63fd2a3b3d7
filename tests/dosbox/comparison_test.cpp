// The intro in DOSBox and on the emulated PC, compared dump for dump and pass by pass: KAAXCHK.COM
// and kaax --headless --dump, same seed, same data files, same pass counts.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "dosbox_support.h"
#include "dump_comparison.h"
#include "platform/dump_layout.h"

namespace kaax_test {
namespace {

constexpr uint32_t Seed = ComparisonSeed;

// A drive with KAAXCHK.COM and the data files.
std::filesystem::path DriveWithTheIntro(const std::string& name) {
  const std::filesystem::path drive = FreshFolder(name);
  std::filesystem::copy_file(KAAX_DOS_DIR "/KAAXCHK.COM", drive / "KAAXCHK.COM");
  std::filesystem::copy_file(KAAX_PICTURE_FILE, drive / "kaax.dat");
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, drive / "kaax.ovr");
  return drive;
}

// The intro on both machines, dumped after `passes` passes: KAAXCHK in DOSBox writes
// DOSBOX.DMP, kaax on the emulated PC HOST.DMP, and with `sums` each also its pass sums,
// DOSBOX.SUM and HOST.SUM. Returns the seconds both runs took.
double RunBoth(const std::filesystem::path& drive, uint32_t passes, bool sums) {
  const auto start = std::chrono::steady_clock::now();
  const std::string dosbox =
      fmt::format("KAAXCHK {} {} DOSBOX.DMP{}", passes, Seed, sums ? " DOSBOX.SUM" : "");
  EXPECT_EQ(RunDosbox({drive, {dosbox}}), 0) << dosbox;
  const std::string host = fmt::format(
      "cd '{}' && '{}' --headless --seed {} --dump {}:HOST.DMP{} > host.log 2>&1", drive.string(),
      KAAX_HOST_PROGRAM, Seed, passes, sums ? " --pass-sums HOST.SUM" : "");
  EXPECT_EQ(std::system(host.c_str()), 0) << host;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Where two dumps first differ, in a reader's words; empty when they are byte-identical.
std::string FirstDifference(const std::vector<uint8_t>& dosbox,
                            const std::vector<uint8_t>& emulated) {
  return FirstDumpDifference("DOSBox", dosbox, emulated);
}

class DosboxComparison : public ::testing::TestWithParam<PassCase> {};

TEST_P(DosboxComparison, DumpsOfDosboxAndTheEmulatedPcAreByteIdentical) {
  const PassCase& pass = GetParam();
  const std::filesystem::path drive = DriveWithTheIntro("drive");
  const double seconds = RunBoth(drive, pass.passes, false);
  ASSERT_FALSE(HasFailure());

  const std::vector<uint8_t> dosbox = ReadBytes(drive / "DOSBOX.DMP");
  const std::vector<uint8_t> emulated = ReadBytes(drive / "HOST.DMP");
  ASSERT_EQ(emulated.size(), dump_layout::TotalBytes);
  ASSERT_EQ(dosbox.size(), dump_layout::TotalBytes)
      << "KAAXCHK.COM in DOSBox wrote a dump of another size";
  const std::string difference = FirstDifference(dosbox, emulated);
  ASSERT_TRUE(difference.empty()) << "after " << pass.passes << " passes (" << pass.moment << "), "
                                  << difference;
  RecordProperty("seconds", fmt::format("{:.1f}", seconds));
  std::printf("dumps of %zu bytes after %u passes identical; both runs took %.1f s\n",
              dosbox.size(), pass.passes, seconds);
}

INSTANTIATE_TEST_SUITE_P(PassCounts, DosboxComparison, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase>& param_info) {
                           return "After" + std::to_string(param_info.param.passes) + "Passes";
                         });

std::vector<std::string> SumsLines(const std::filesystem::path& file) {
  return kaax_test::SumsLines(ReadBytes(file));
}

// Two thousand passes, each checked: eleven text changes, the bobs' bounces on both pages and
// the light chase. At the first pass whose sums differ, both machines run again to that pass and
// their full dumps say where the display differs.
TEST(DosboxPassSums, EveryPassOfTwoThousandLeavesTheSameDisplayOnBothMachines) {
  constexpr uint32_t Passes = SumsPasses;
  const std::filesystem::path drive = DriveWithTheIntro("drive");
  const double seconds = RunBoth(drive, Passes, true);
  ASSERT_FALSE(HasFailure());

  const std::vector<std::string> dosbox = SumsLines(drive / "DOSBOX.SUM");
  const std::vector<std::string> emulated = SumsLines(drive / "HOST.SUM");
  ASSERT_EQ(emulated.size(), Passes + 1) << "kaax wrote no line for some pass";
  ASSERT_EQ(dosbox.size(), Passes + 1) << "KAAXCHK.COM in DOSBox wrote no line for some pass";
  for (uint32_t pass = 0; pass <= Passes; ++pass) {
    if (dosbox[pass] == emulated[pass]) continue;
    const std::filesystem::path again = DriveWithTheIntro("again");
    RunBoth(again, pass, false);
    FAIL() << "after " << pass << " passes the sums differ\n  DOSBox:      " << dosbox[pass]
           << "\n  emulated PC: " << emulated[pass] << "\n  the dumps after " << pass << " passes: "
           << FirstDifference(ReadBytes(again / "DOSBOX.DMP"), ReadBytes(again / "HOST.DMP"));
  }
  const std::string difference =
      FirstDifference(ReadBytes(drive / "DOSBOX.DMP"), ReadBytes(drive / "HOST.DMP"));
  EXPECT_TRUE(difference.empty()) << "after " << Passes << " passes, " << difference;
  RecordProperty("seconds", fmt::format("{:.1f}", seconds));
  std::printf("pass sums of %u passes identical; both runs took %.1f s\n", Passes, seconds);
}

}  // namespace
}  // namespace kaax_test
