// Where kaax runs the intro: --dir, the current folder when it holds a data file in any letter
// case, the installed data folder, and the program's files read from the folder chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/intro_folder.h"
#include "host_test_support.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

namespace fs = std::filesystem;

// Checks which folder kaax runs in and what it reports when the picture cannot be opened there.
// Three tests call host::SearchIntroFolder or host::NoPictureLine directly; two run kaax with
// --dir and a small program that opens the data files by their DOS names. MakeFolder writes a line
// naming the folder into its file, so a program that prints this line reveals which folder was
// read.
class IntroFolder : public ScratchFolder {
 protected:
  fs::path MakeFolder(const std::string& name, const std::string& file = {}) {
    const fs::path made = folder / name;
    fs::create_directories(made);
    // The temporary stream closes at the end of this statement, so the data can be read once the
    // path is returned. An empty file name leaves the folder empty.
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
    // Empty when --dir was not given; a folder here is taken without looking for data in it.
    std::optional<fs::path> named;
    fs::path current;
    std::optional<fs::path> installed;
    fs::path expected;
  };
  // The first row names a folder without data and expects it to win over two that have some. The
  // last rows cover falling back: when the installed folder is absent or not given, the current
  // folder is the answer, even if it holds no data or does not exist.
  const FolderCase cases[] = {
      {"--dir wins over data files here", empty, upper_dat, installed, empty},
      {"a data file in capitals", std::nullopt, upper_dat, installed, upper_dat},
      {"the scroller file alone", std::nullopt, ovr_only, installed, ovr_only},
      {"mixed case", std::nullopt, mixed_case, installed, mixed_case},
      {"no data file: the installed folder", std::nullopt, other_files, installed, installed},
      {"a folder called kaax.dat is no data file", std::nullopt, folder_named_dat, installed,
       installed},
      {"nothing installed: the current folder", std::nullopt, empty, std::nullopt, empty},
      {"no data beside the program: the current folder", std::nullopt, empty, folder / "none",
       empty},
      {"a current folder that is gone", std::nullopt, folder / "gone", std::nullopt,
       folder / "gone"},
  };
  for (const FolderCase& c : cases) {
    EXPECT_EQ(host::SearchIntroFolder(c.named, c.current, c.installed).folder, c.expected)
        << c.what;
  }
}

TEST_F(IntroFolder, TheSearchSaysWhereItLookedAndWhatItFoundInTheFoldersItPassedOver) {
  const fs::path empty = MakeFolder("empty");
  const fs::path installed = MakeFolder("installed", "kaax.dat");
  const fs::path installed_empty = MakeFolder("installed-empty");
  struct SearchCase {
    const char* what;
    std::optional<fs::path> named;
    std::optional<fs::path> installed;
    // Folders in the order they were tried. An empty finding marks the folder chosen, which may
    // hold no data: with an empty current folder and no installed one to be found, the current one
    // is chosen and only the other gets a finding.
    std::vector<std::pair<fs::path, std::string>> looked;  // folder, finding
  };
  const SearchCase cases[] = {
      {"--dir alone", empty, installed, {{empty, ""}}},
      {"nothing here: the installed folder",
       std::nullopt,
       installed,
       {{empty, "no kaax.dat or kaax.ovr"}, {installed, ""}}},
      {"nothing installed",
       std::nullopt,
       folder / "gone",
       {{empty, ""}, {folder / "gone", "no such folder"}}},
      {"an installed folder without data",
       std::nullopt,
       installed_empty,
       {{empty, ""}, {installed_empty, "no kaax.dat or kaax.ovr"}}},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    const host::IntroFolderSearch search = host::SearchIntroFolder(c.named, empty, c.installed);
    ASSERT_EQ(search.looked.size(), c.looked.size());
    for (size_t i = 0; i < c.looked.size(); ++i) {
      EXPECT_EQ(search.looked[i].folder, c.looked[i].first);
      EXPECT_EQ(search.looked[i].finding, c.looked[i].second);
    }
  }
}

TEST_F(IntroFolder, TheHintNamesEachFolderWithItsPlaceAndFinding) {
  // The closing dot is dropped in the message, which prints home. The chosen folder has no finding
  // of its own, so it is followed by the reasons passed in the call; both are "no such file" and
  // merge into one phrase for the two files. The folder passed over shows its finding instead.
  const host::IntroFolderSearch copied_to_bin{
      folder / "home" / ".",
      {{folder / "home" / ".", "the current folder", ""},
       {folder / "share" / "kaax", "the data folder beside the program", "no such folder"}}};
  EXPECT_EQ(host::NoPictureLine(copied_to_bin, 2, "no such file", "no such file"),
            "the intro found no picture to show: " + PathOf("home") +
                " (the current folder): kaax.dat and kaax.ovr: no such file; " +
                PathOf("share/kaax") +
                " (the data folder beside the program): no such folder; run kaax in a folder "
                "that holds kaax.dat and kaax.ovr, or name one with --dir");
  const host::IntroFolderSearch named{folder / "mine", {{folder / "mine", "--dir", ""}}};
  EXPECT_EQ(
      host::NoPictureLine(named, 5, "read-only", std::nullopt),
      "the intro found no picture to show: " + PathOf("mine") + " (--dir): kaax.dat: read-only")
      << "no advice to look elsewhere for a file that is there";
  // Different reasons are listed file by file. The advice is back because the picture itself is
  // missing, whereas the read-only one above gets none.
  EXPECT_EQ(host::NoPictureLine(named, 2, "no such file", "a folder"),
            "the intro found no picture to show: " + PathOf("mine") +
                " (--dir): kaax.dat: no such file, and kaax.ovr: a folder; run kaax in a folder "
                "that holds kaax.dat and kaax.ovr, or name one with --dir");
}

// As the intro opens its files: the scroller file as text, then the picture for blocks, twice
// (the show loads it on two pages); it only says which opened.
void OpenTheDataFiles() {
  for (int i = 0; i < 2; ++i) {
    platform::File file{};
    const bool opened = i == 0 ? platform::OpenText(file, "kaax.ovr") == platform::IoOk
                               : platform::OpenForBlocks(file, "kaax.dat", 1) == platform::IoOk;
    if (opened) platform::Close(file);
  }
  platform::File picture{};
  // The picture is opened a second time, in capitals, so a run without it fails twice; the test
  // below still expects a single line.
  if (platform::OpenForBlocks(picture, "KAAX.DAT", 1) == platform::IoOk) platform::Close(picture);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(IntroFolder, KaaxSaysOnceWhereItLookedWhenTheIntroCannotOpenItsPicture) {
  struct HintCase {
    const char* what;
    std::vector<std::pair<std::string, mode_t>> files;  // made in the folder --dir names
    std::string says;                                   // "" for nothing at all
  };
  // The expected text is only a beginning, so it may stop in mid-sentence. The read-only row ends
  // with a line break to show that no advice follows.
  const HintCase cases[] = {
      {"no data files", {}, " (--dir): kaax.dat and kaax.ovr: no such file; run kaax in a folder"},
      {"the scroller file alone", {{"kaax.ovr", 0644}}, " (--dir): kaax.dat: no such file; run"},
      {"a read-only picture",
       {{"kaax.dat", 0444}, {"kaax.ovr", 0644}},
       " (--dir): kaax.dat: read-only (no write permission), and the open asks for writing\n"},
      {"both files", {{"kaax.dat", 0644}, {"kaax.ovr", 0644}}, ""},
  };
  int number = 0;
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "case" + std::to_string(number++);
    MakeFolder(name);
    for (const auto& [file, mode] : c.files) {
      std::ofstream(folder / name / file) << "data\r\n";
      // Permissions come after the writing: a file already set to 0444 could not be opened for
      // writing by an ordinary user.
      fs::permissions(folder / name / file, static_cast<fs::perms>(mode));
    }
    const KaaxRun run = RunKaaxWith({"--headless", "--dir", PathOf(name)}, OpenTheDataFiles);
    EXPECT_EQ(run.exit_code, 0);
    if (c.says.empty()) {
      EXPECT_EQ(run.err, "");
      continue;
    }
    EXPECT_EQ(Count(run.err, "\n"), 1u) << "one line: " << run.err;
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(
        run.err.rfind("kaax: the intro found no picture to show: " + PathOf(name) + c.says, 0), 0u)
        << run.err;
  }
}

// Prints the first line of kaax.dat, as the intro finds the file: by a DOS name in the
// program's current folder.
void PrintFirstLineOfThePicture() {
  platform::File file{};
  // The file on disk is kaax.dat, so the open succeeds only if letter case is ignored.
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
  // The file ends its line with CR LF; the CR must be gone by the time the line is echoed.
  EXPECT_EQ(run.out, "data of mine\n");

  const KaaxRun missing =
      RunKaaxWith({"--headless", "--dir", PathOf("nowhere")}, PrintFirstLineOfThePicture);
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find("--dir"), std::string::npos) << missing.err;
  // Empty output proves the program did not start, as it prints a line whether or not it can open
  // the file.
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace kaax_test
