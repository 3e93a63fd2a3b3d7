// Where kaax runs the intro: --dir, the current folder when it holds a data file in any letter
// case, the installed data folder, and the program's files read from the folder chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/intro_folder.h"
#include "host_test_support.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

namespace fs = std::filesystem;

class IntroFolder : public ScratchFolderTest {
 protected:
  fs::path MakeFolder(const std::string& name, const std::string& file = {}) {
    const fs::path made = folder / name;
    fs::create_directories(made);
    if (!file.empty()) std::ofstream(made / file) << "data of " << name << "\r\n";
    return made;
  }
};

TEST_F(IntroFolder, IsDirThenTheCurrentFolderWithADataFileThenTheInstalledOne) {
  const fs::path upper_dat = MakeFolder("upper", "KAAX.DAT");
  const fs::path ovr_only = MakeFolder("ovr", "kaax.ovr");
  const fs::path mixed_case = MakeFolder("mixed", "Kaax.Ovr");
  const fs::path empty = MakeFolder("empty");
  const fs::path other_files = MakeFolder("other", "kaax.txt");
  const fs::path folder_named_dat = MakeFolder("trap");
  fs::create_directories(folder_named_dat / "kaax.dat");  // a folder, not a data file
  const fs::path installed = MakeFolder("installed", "kaax.dat");

  struct FolderCase {
    const char* what;
    std::optional<fs::path> named;
    fs::path current;
    std::optional<fs::path> installed;
    fs::path expected;
  };
  const FolderCase cases[] = {
      {"--dir wins over data files here", empty, upper_dat, installed, empty},
      {"a data file in capitals", std::nullopt, upper_dat, installed, upper_dat},
      {"the scroller file alone", std::nullopt, ovr_only, installed, ovr_only},
      {"mixed case", std::nullopt, mixed_case, installed, mixed_case},
      {"no data file: the installed folder", std::nullopt, other_files, installed, installed},
      {"a folder called kaax.dat is no data file", std::nullopt, folder_named_dat, installed,
       installed},
      {"nothing installed: the current folder", std::nullopt, empty, std::nullopt, empty},
      {"a current folder that is gone", std::nullopt, folder / "gone", std::nullopt,
       folder / "gone"},
  };
  for (const FolderCase& c : cases) {
    EXPECT_EQ(host::ChooseIntroFolder(c.named, c.current, c.installed), c.expected) << c.what;
  }
}

// Prints the first line of kaax.dat, as the intro finds the file: by a DOS name in the
// program's current folder.
void PrintFirstLineOfThePicture() {
  platform::File file{};
  if (platform::OpenText(file, "KAAX.DAT") != platform::IoOk) {
    platform::WriteLine("no picture", 10);
    return;
  }
  platform::ShortString<255> line{};
  platform::ReadLine(file, line);
  platform::WriteLine(line);
  platform::Close(file);
}

TEST_F(IntroFolder, TheProgramReadsItsFilesInTheFolderThatDirNames) {
  MakeFolder("mine", "kaax.dat");
  const KaaxRun run =
      RunKaaxWith({"--headless", "--dir", PathOf("mine")}, PrintFirstLineOfThePicture);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "data of mine\n");

  const KaaxRun missing =
      RunKaaxWith({"--headless", "--dir", PathOf("nowhere")}, PrintFirstLineOfThePicture);
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("--dir"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace kaax_test
