// The DOS run-time on a real PC's BIOS and DOS (DOSBox's), checked against what the emulated
// PC's run-time gives: PROBE.COM writes each service's results, the exit codes come from
// the DOS shell's ERRORLEVEL.
#include <fmt/format.h>

#include "dosbox_support.h"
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

}  // namespace
}  // namespace kaax_test
