// The DOS run-time's services on the boot floppy's own system, booted in QEMU and checked
// against what the emulated PC's run-time gives: the probe of the DOSBox test, its files in the
// floppy's table, its results and exit codes on QEMU's debug console.
#include <fstream>
#include <iterator>

#include "boot_image.h"
#include "mode_set_comparison.h"
#include "probe_results.h"
#include "qemu_support.h"

namespace kaax_test {
namespace {

std::vector<uint8_t> ReadFile(const char* name) { return ReadBytes(std::filesystem::path(name)); }

// The probe floppy with `tail` (" HEAP", " SHORT" or none), booted.
QemuCheck BootProbe(const std::string& tail) {
  const std::filesystem::path folder = FreshFolder("probe" + tail);
  const kaaxtool::BootSystem system{ReadFile(KAAX_BOOT_SECTOR), ReadFile(KAAX_BOOT_PROBE_PROGRAM)};
  const std::vector<kaaxtool::BootFile> files{{"DATA.BIN", ProbeDataFile()},
                                              {"TEXT.TXT", ProbeTextFile()}};
  const std::vector<uint8_t> image = kaaxtool::WriteBootImage(system, files, tail, "PROBEBT.BIN");
  std::ofstream(folder / "probe.img", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  QemuCheck check = BootInQemu(folder, folder / "probe.img", ToggledRetrace, 60);
  EXPECT_EQ(check.output.error, "") << "QEMU's debug console in " << folder;
  return check;
}

TEST(BootRuntime, ServicesGiveWhatTheEmulatedPcsRunTimeGives) {
  const QemuCheck probe = BootProbe("");
  ASSERT_EQ(probe.output.exit_code, 7) << "the probe did not end with exit code 7";
  ASSERT_TRUE(probe.output.files.count("RESULTS.TXT"));
  ExpectProbeResults(ProbeResults(probe.output.files.at("RESULTS.TXT")));
}

TEST(BootRuntime, FailuresEndWithTheirRunTimeErrorNumberAsExitCode) {
  EXPECT_EQ(BootProbe(" HEAP").output.exit_code, 203) << "heap exhaustion";
  EXPECT_EQ(BootProbe(" SHORT").output.exit_code, 100) << "a short block read";
}

// Where QEMU's video BIOS (SeaVGABIOS) leaves the registers otherwise than the emulated PC's,
// which loads what IBM's VGA BIOS loads.
constexpr KnownDifference kSeaVgaBiosDifferences[] = {
    {"03 graphics", 7, 7,
     "colour don't care: SeaVGABIOS (and DOSBox) write 0Fh, IBM's table 00h; only read mode 1 "
     "looks at it, which text mode never uses"},
};

TEST(BootRuntime, ModeSetsLeaveTheRegistersQemusVideoBiosLeaves) {
  const QemuCheck probe = BootProbe(" MODES");
  ASSERT_EQ(probe.output.exit_code, 7) << "PROBE MODES did not end with exit code 7";
  ASSERT_TRUE(probe.output.files.count("MODES.TXT"));
  const ModeComparison comparison = ExpectSameModeRegisters(
      ProbeResults(probe.output.files.at("MODES.TXT")), "SeaVGABIOS", kSeaVgaBiosDifferences);
  RecordProperty("values_compared", static_cast<int>(comparison.compared));
  RecordProperty("values_differing", static_cast<int>(comparison.differing));
}

}  // namespace
}  // namespace kaax_test
