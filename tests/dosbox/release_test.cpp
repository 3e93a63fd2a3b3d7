// A DOS release of someone's own intro, as `kaaxtool release` packs it, unpacked and run in
// DOSBox: its KAAX.COM is the build's, and the check build of the same program on its kaax.dat
// and kaax.ovr leaves the display the emulated PC leaves on them.
#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dosbox_support.h"
#include "dump_comparison.h"
#include "platform/dump_layout.h"

namespace kaax_test {
namespace {

constexpr uint32_t Passes = 300;  // the picture in, the bobs bouncing, the own line in the band

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DosRelease, RunsInDosboxAsItsFilesRunOnTheEmulatedPc) {
  const std::filesystem::path folder = FreshFolder("release");
  // Our own picture and text, not the build's: a photo-sized gradient fitted by cover.
  ASSERT_EQ(Shell(fmt::format("cd '{}' && convert -size 640x480 gradient:navy-orange own.png && "
                              "printf 'Unsere eigene Zeile\\nNoch eine\\n' > own.txt && "
                              "'{}' pcx --fit cover own.png own.pcx > /dev/null && "
                              "'{}' ovr encode --show-every-line own.txt own.ovr && "
                              "'{}' release --program '{}' own.pcx own.ovr own.zip > /dev/null",
                              folder.string(), KAAXTOOL_PATH, KAAXTOOL_PATH, KAAXTOOL_PATH,
                              KAAX_DOS_DIR "/KAAX.COM")),
            0);
  const std::filesystem::path drive = folder / "drive";
  ASSERT_EQ(
      Shell(fmt::format("unzip -q '{}' -d '{}'", (folder / "own.zip").string(), drive.string())),
      0);
  EXPECT_EQ(ReadBytes(drive / "KAAX.COM"), ReadBytes(KAAX_DOS_DIR "/KAAX.COM"));
  EXPECT_EQ(ReadBytes(drive / "kaax.dat"), ReadBytes(folder / "own.pcx"));
  EXPECT_EQ(ReadBytes(drive / "kaax.ovr"), ReadBytes(folder / "own.ovr"));
  ASSERT_TRUE(std::filesystem::exists(drive / "FILE_ID.DIZ"));

  std::filesystem::copy_file(KAAX_DOS_DIR "/KAAXCHK.COM", drive / "KAAXCHK.COM");
  const std::string dosbox = fmt::format("KAAXCHK {} {} DOSBOX.DMP", Passes, ComparisonSeed);
  ASSERT_EQ(RunDosbox({drive, {dosbox}}), 0) << dosbox;
  ASSERT_EQ(
      Shell(fmt::format("cd '{}' && '{}' --headless --seed {} --dump {}:HOST.DMP > host.log 2>&1",
                        drive.string(), KAAX_HOST_PROGRAM, ComparisonSeed, Passes)),
      0);
  const std::vector<uint8_t> in_dosbox = ReadBytes(drive / "DOSBOX.DMP");
  const std::vector<uint8_t> emulated = ReadBytes(drive / "HOST.DMP");
  ASSERT_EQ(in_dosbox.size(), dump_layout::TotalBytes) << "KAAXCHK.COM wrote no whole dump";
  const std::string difference = FirstDumpDifference("DOSBox", in_dosbox, emulated);
  EXPECT_TRUE(difference.empty()) << difference;
}

}  // namespace
}  // namespace kaax_test
