// The DOS run-time on a real PC's BIOS and DOS (DOSBox's), checked against what the emulated
// PC's run-time gives: PROBE.COM writes each service's results, the exit codes come from
// the DOS shell's ERRORLEVEL.
#include <fmt/format.h>

#include "dosbox_support.h"
#include "mode_set_comparison.h"
#include "probe_results.h"

namespace kaax_test {
namespace {

// The shell's test for one exact exit code, leaving FILE behind when it holds.
std::string ExitCodeIs(int code, const std::string& file) {
  return fmt::format("IF ERRORLEVEL {} IF NOT ERRORLEVEL {} ECHO yes> {}", code, code + 1, file);
}

class DosRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    drive = FreshFolder("drive");
    std::filesystem::copy_file(KAAX_DOS_DIR "/PROBE.COM", drive / "PROBE.COM");
    WriteBytes(drive / "DATA.BIN", ProbeDataFile());
    WriteBytes(drive / "TEXT.TXT", ProbeTextFile());
  }

  std::filesystem::path drive;
};

TEST_F(DosRuntime, ServicesGiveWhatTheEmulatedPcsRunTimeGives) {
  ASSERT_EQ(RunDosbox({drive, {"PROBE", ExitCodeIs(7, "RC.TXT")}}), 0);
  EXPECT_TRUE(std::filesystem::exists(drive / "RC.TXT")) << "PROBE did not end with exit code 7";
  ExpectProbeResults(ProbeResults(ReadBytes(drive / "RESULTS.TXT")));
}

TEST_F(DosRuntime, FailuresEndWithTheirRunTimeErrorNumberAsExitCode) {
  ASSERT_EQ(RunDosbox({drive,
                       {"PROBE HEAP", ExitCodeIs(203, "HEAP.TXT"), "PROBE SHORT",
                        ExitCodeIs(100, "SHORT.TXT")}}),
            0);
  EXPECT_TRUE(std::filesystem::exists(drive / "HEAP.TXT"))
      << "heap exhaustion did not end with exit code 203";
  EXPECT_TRUE(std::filesystem::exists(drive / "SHORT.TXT"))
      << "a short block read did not end with exit code 100";
}

// Where DOSBox's own video BIOS leaves the registers otherwise than the emulated PC's, which
// loads what IBM's VGA BIOS loads. QEMU's SeaVGABIOS sides with the emulated PC in all four.
constexpr KnownDifference kDosboxDifferences[] = {
    {"13 sequencer", 0, 0,
     "DOSBox reads the reset register as 0; a VGA reads back the 03h the BIOS wrote"},
    {"03 sequencer", 0, 0, "the same reset register in text mode"},
    {"03 sequencer", 4, 4,
     "DOSBox writes 07h to the memory mode; IBM's table has 02h (odd/even on, as text needs), "
     "and DOSBox draws text without looking at it"},
    {"03 dac", 3 * 64, 3 * 256 - 1,
     "DOSBox loads only the text mode's 64 colours and leaves mode 13h's in entries 64-255; a "
     "VGA BIOS loads all 256, the rest black"},
    {"03 graphics", 7, 7,
     "colour don't care: DOSBox and SeaVGABIOS write 0Fh, IBM's table 00h; only read mode 1 "
     "looks at it, which text mode never uses"},
};

TEST_F(DosRuntime, ModeSetsLeaveTheRegistersDosboxsVideoBiosLeaves) {
  ASSERT_EQ(RunDosbox({drive, {"PROBE MODES", ExitCodeIs(7, "RC.TXT")}}), 0);
  ASSERT_TRUE(std::filesystem::exists(drive / "RC.TXT")) << "PROBE MODES did not end with 7";
  const ModeComparison comparison = ExpectSameModeRegisters(
      ProbeResults(ReadBytes(drive / "MODES.TXT")), "DOSBox", kDosboxDifferences);
  RecordProperty("values_compared", static_cast<int>(comparison.compared));
  RecordProperty("values_differing", static_cast<int>(comparison.differing));
}

}  // namespace
}  // namespace kaax_test
