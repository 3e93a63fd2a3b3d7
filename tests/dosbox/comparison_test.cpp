// The intro in DOSBox and on the emulated PC, compared dump for dump: KAAXCHK.COM and
// kaax --headless --dump, same seed, same data files, same pass counts.
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "dosbox_support.h"
#include "platform/dump_layout.h"

namespace kaax_test {
namespace {

constexpr uint32_t Seed = 1994;

// Where a byte of the dump lies, in words a reader of the display memory map knows.
std::string Describe(size_t offset) {
  if (offset < 4 * dump_layout::PlaneBytes) {
    const size_t plane = offset / dump_layout::PlaneBytes;
    const size_t byte = offset % dump_layout::PlaneBytes;
    const size_t page = byte / 16384;
    const size_t row = byte % 16384 / 80;
    const size_t x = byte % 16384 % 80 * 4 + plane;
    return fmt::format("plane {} offset {:04X}h (page {}, pixel {},{})", plane, byte, page, x, row);
  }
  offset -= 4 * dump_layout::PlaneBytes;
  constexpr const char* Components[3] = {"red", "green", "blue"};
  if (offset < dump_layout::DacBytes) return fmt::format("DAC entry {} {}", offset / 3, Components[offset % 3]);
  offset -= dump_layout::DacBytes;
  if (offset < dump_layout::StartAddressBytes) return offset == 0 ? "start address high" : "start address low";
  offset -= dump_layout::StartAddressBytes;
  return fmt::format("text buffer offset {:04X}h (row {}, column {}, {})", offset, offset / 160, offset % 160 / 2,
                     offset % 2 == 0 ? "character" : "attribute");
}

struct PassCase {
  uint32_t passes;
  const char* moment;
};
const PassCase kPassCases[] = {
    {0, "the picture just slid in, the bobs placed"},
    {20, "a text change half done: the shown page has the new line"},
    {21, "the first text change done on both pages"},
    {300, "a few hundred passes: bobs reflected, lights chasing"},
};

void PrintTo(const PassCase& pass, std::ostream* out) { *out << pass.passes << " passes: " << pass.moment; }

class DosboxComparison : public ::testing::TestWithParam<PassCase> {};

TEST_P(DosboxComparison, DumpsOfDosboxAndTheEmulatedPcAreByteIdentical) {
  const PassCase& pass = GetParam();
  const std::filesystem::path drive = FreshFolder("drive");
  std::filesystem::copy_file(KAAX_DOS_DIR "/KAAXCHK.COM", drive / "KAAXCHK.COM");
  std::filesystem::copy_file(KAAX_PICTURE_FILE, drive / "kaax.dat");
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, drive / "kaax.ovr");

  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RunDosbox({drive, {fmt::format("KAAXCHK {} {} DOSBOX.DMP", pass.passes, Seed)}}), 0);
  const std::string host_command = fmt::format("cd '{}' && '{}' --headless --seed {} --dump {}:HOST.DMP > host.log 2>&1",
                                               drive.string(), KAAX_HOST_PROGRAM, Seed, pass.passes);
  ASSERT_EQ(std::system(host_command.c_str()), 0) << host_command;
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const std::vector<uint8_t> dosbox = ReadBytes(drive / "DOSBOX.DMP");
  const std::vector<uint8_t> emulated = ReadBytes(drive / "HOST.DMP");
  ASSERT_EQ(emulated.size(), dump_layout::TotalBytes);
  ASSERT_EQ(dosbox.size(), dump_layout::TotalBytes) << "KAAXCHK.COM in DOSBox wrote a dump of another size";
  for (size_t i = 0; i < dosbox.size(); ++i) {
    ASSERT_EQ(dosbox[i], emulated[i]) << "after " << pass.passes << " passes (" << pass.moment
                                      << "), first difference at " << Describe(i) << ": DOSBox "
                                      << int{dosbox[i]} << ", emulated PC " << int{emulated[i]};
  }
  RecordProperty("seconds", fmt::format("{:.1f}", seconds));
  std::printf("dumps of %zu bytes after %u passes identical; both runs took %.1f s\n", dosbox.size(), pass.passes, seconds);
}

INSTANTIATE_TEST_SUITE_P(PassCounts, DosboxComparison, ::testing::ValuesIn(kPassCases),
                         [](const ::testing::TestParamInfo<PassCase>& param_info) {
                           return "After" + std::to_string(param_info.param.passes) + "Passes";
                         });

}  // namespace
}  // namespace kaax_test
