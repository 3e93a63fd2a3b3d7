// `kaaxtool release` as a user runs it, unprivileged: the DOS release ZIP read back by unzip and
// by Python's zipfile, its FILE_ID.DIZ within a description file's bounds, and its refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "release_notes.h"
#include "test_files.h"

namespace kaax_test {
namespace {

namespace fs = std::filesystem;

// Runs `command` in `folder` through the shell as the unprivileged user nobody; its exit code.
int RunAsNobody(const fs::path& folder, const std::string& command) {
  // The outer shell changes folder, opens out.txt and err.txt and then starts setpriv, so the two
  // files are opened before the user changes and the command itself runs as user and group 65534
  // with no further groups. Each call overwrites both files, so a test has to read them before it
  // runs the next command.
  const std::string line = "cd '" + folder.string() +
                           "' && setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" +
                           command + "' > out.txt 2> err.txt";
  const int status = std::system(line.c_str());
  // -1 means that the shell did not exit normally. A failed cd gives a code other than 0, because
  // && then skips the command.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Text(const fs::path& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  return {bytes.begin(), bytes.end()};
}

// Gives each test a new folder with a picture and a scroller file in it. Their names, mine.pcx and
// mine.ovr, differ from the names inside the ZIP, so a test can see that the command renames them.
class ReleaseCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshFolder("release");
    // The user's folder (and the test's folders above it, up to the temporary directory),
    // theirs to write in; the build's files only to read.
    for (fs::path at = folder; at != fs::path(::testing::TempDir()) / ""; at = at.parent_path()) {
      // The unprivileged user needs search permission on every folder along the way and write
      // permission in the last one. The walk goes upwards, adding permissions without removing
      // any, and stops once it has opened a folder whose name starts with \"kaax_test.\" or has
      // reached the temporary directory.
      fs::permissions(at, fs::perms::all, fs::perm_options::add);
      if (at.parent_path().filename().string().starts_with("kaax_test.")) {
        fs::permissions(at.parent_path(), fs::perms::all, fs::perm_options::add);
        break;
      }
    }
    fs::copy_file(KAAX_PICTURE_FILE, folder / "mine.pcx");
    fs::copy_file(KAAX_SCROLLER_FILE, folder / "mine.ovr");
  }
  int Release(const std::string& args) {
    // The path macros are string literals that the compiler joins with their neighbours. The
    // arguments come last, so a case may leave one out to provoke a usage error.
    return RunAsNobody(folder, "'" KAAXTOOL_PATH "' release --program '" KAAX_COM "' " + args);
  }
  fs::path folder;
};

TEST_F(ReleaseCommand, WritesAZipThatUnzipAndPythonReadWithTheIntrosFourFiles) {
  ASSERT_EQ(Release("mine.pcx mine.ovr mine.zip"), 0) << Text(folder / "err.txt");
  EXPECT_NE(Text(folder / "out.txt").find("mine.zip: a DOS release of"), std::string::npos)
      << Text(folder / "out.txt");

  EXPECT_EQ(RunAsNobody(folder, "unzip -t mine.zip"), 0) << Text(folder / "out.txt");
  // testzip() reads every member and returns None when all checksums agree. A failed assert ends
  // Python with a code other than 0, which the ASSERT on the run catches. Each member is written
  // out under an \"out-\" prefix so that it cannot overwrite an input.
  const char* python =
      "import zipfile, sys\n"
      "z = zipfile.ZipFile(\"mine.zip\")\n"
      "assert z.testzip() is None\n"
      "print(\" \".join(z.namelist()))\n"
      "for n in z.namelist(): open(\"out-\" + n, \"wb\").write(z.read(n))\n";
  std::ofstream(folder / "read.py") << python;
  ASSERT_EQ(RunAsNobody(folder, "python3 read.py"), 0) << Text(folder / "err.txt");
  // This fixes the names, their case and their order in the archive, and that there is nothing
  // else in it.
  EXPECT_EQ(Text(folder / "out.txt"), "KAAX.COM kaax.dat kaax.ovr FILE_ID.DIZ\n");
  EXPECT_EQ(ReadBytes(folder / "out-KAAX.COM"), ReadBytes(KAAX_COM));
  EXPECT_EQ(ReadBytes(folder / "out-kaax.dat"), ReadBytes(folder / "mine.pcx"));
  EXPECT_EQ(ReadBytes(folder / "out-kaax.ovr"), ReadBytes(folder / "mine.ovr"));
  EXPECT_EQ(ReadBytes(folder / "out-FILE_ID.DIZ"), kaaxtool::ReleaseDescription());
}

TEST_F(ReleaseCommand, IsTheSameBytesForTheSameSourceDateEpoch) {
  // 820454400 seconds after the start of 1970 is midnight UTC on 1 January 1996, the time the
  // listing must show. The variable has to stand in front of the program's name, so the command is
  // spelled out here instead of going through Release.
  ASSERT_EQ(RunAsNobody(folder, "SOURCE_DATE_EPOCH=820454400 '" KAAXTOOL_PATH
                                "' release --program '" KAAX_COM "' mine.pcx mine.ovr a.zip"),
            0);
  ASSERT_EQ(RunAsNobody(folder, "SOURCE_DATE_EPOCH=820454400 '" KAAXTOOL_PATH
                                "' release --program '" KAAX_COM "' mine.pcx mine.ovr b.zip"),
            0);
  EXPECT_EQ(ReadBytes(folder / "a.zip"), ReadBytes(folder / "b.zip"));
  // TZ=UTC keeps the listing from depending on the time zone of the machine that runs the test.
  ASSERT_EQ(RunAsNobody(folder, "TZ=UTC unzip -l a.zip"), 0);
  EXPECT_NE(Text(folder / "out.txt").find("1996-01-01 00:00   FILE_ID.DIZ"), std::string::npos)
      << Text(folder / "out.txt");
}

TEST(ReleaseDescription, IsCodePage437TextWithinTheBoundsOfADescriptionFile) {
  const std::vector<uint8_t> diz = kaaxtool::ReleaseDescription();
  std::vector<std::string> lines;
  std::string line;
  // A CR closes a line and must have its LF behind it; both are stepped over together. An LF on
  // its own reaches the range check below and fails there, since it is less than 0x20.
  for (size_t i = 0; i < diz.size(); ++i) {
    if (diz[i] == '\r') {
      ASSERT_LT(i + 1, diz.size());
      ASSERT_EQ(diz[i + 1], '\n') << "a CR without its LF";
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    // 0x20 to 0x7E is the range in which code page 437 and ASCII agree, so the text looks the same
    // to a reader that assumes either.
    ASSERT_TRUE(diz[i] >= 0x20 && diz[i] < 0x7F) << "byte " << int(diz[i]) << " at " << i;
    line += static_cast<char>(diz[i]);
  }
  EXPECT_EQ(line, "") << "the last line has no line end";
  EXPECT_LE(lines.size(), kaaxtool::DescriptionLines);
  for (const std::string& l : lines) EXPECT_LE(l.size(), kaaxtool::DescriptionColumns) << l;
  const std::string all(diz.begin(), diz.end());
  EXPECT_NE(all.find("KAAX"), std::string::npos);
  EXPECT_NE(all.find("386"), std::string::npos);
  EXPECT_NE(all.find("VGA"), std::string::npos);
}

TEST_F(ReleaseCommand, RefusalsNameTheProblemAndWriteNothing) {
  // The first byte, 0x89, is the 137 that the message must report. lines.txt is plain text given
  // in place of an encoded scroller file.
  std::ofstream(folder / "photo.png") << "\x89PNG" << std::string(200, 'p');
  std::ofstream(folder / "lines.txt") << "Hello\n";
  const struct {
    const char* args;
    int exit_code;
    const char* message;
  } cases[] = {
      {"photo.png mine.ovr out.zip", 1,
       "photo.png: the intro draws nothing: not a PCX file: its first byte is 137, a PCX file "
       "starts with 10; make kaax.dat from a picture with kaaxtool pcx"},
      {"mine.pcx lines.txt out.zip", 1, "make kaax.ovr from a text with kaaxtool ovr encode"},
      {"absent.pcx mine.ovr out.zip", 1, "absent.pcx"},
      {"mine.pcx mine.ovr mine.pcx", 1, "mine.pcx"},
      {"mine.pcx mine.ovr", 2, "OUT.zip"},
  };
  for (const auto& c : cases) {
    // One case names mine.pcx as both picture and output. It must be refused before anything is
    // written, which the comparison after the loop confirms.
    EXPECT_EQ(Release(c.args), c.exit_code) << c.args;
    const std::string err = Text(folder / "err.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
    EXPECT_FALSE(fs::exists(folder / "out.zip")) << c.args;
  }
  EXPECT_EQ(ReadBytes(folder / "mine.pcx"), ReadBytes(KAAX_PICTURE_FILE)) << "an input changed";

  // Release always passes the built KAAX.COM, so the case of a missing program is written out in
  // full.
  EXPECT_EQ(RunAsNobody(folder, "'" KAAXTOOL_PATH "' release --program absent.com mine.pcx "
                                "mine.ovr out.zip"),
            1);
  EXPECT_NE(Text(folder / "err.txt").find("absent.com"), std::string::npos);
}

}  // namespace
}  // namespace kaax_test
