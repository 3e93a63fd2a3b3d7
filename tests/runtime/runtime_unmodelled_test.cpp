// What the run-time's calls ask for that the machine does not model, said once: a DOS device
// opened by name, a text mode the video BIOS does not set; every other service says nothing.
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime_test_support.h"
#include "unmodelled_fixture.h"

namespace kaax_test {
namespace {

using platform::File;

// A machine at a scratch directory whose notices go to `notices`; both are made before it.
class DosNoticesTest : public ::testing::Test {
 protected:
  std::vector<std::string> NoticeLines() const { return LinesOf(notices); }

  // Declaration order matters: the machine's initialiser uses the folder and the stream, and
  // destruction in reverse order lets both outlive the machine and its binding.
  TemporaryFolder files;
  std::ostringstream notices;
  pc::Machine machine{WithNotices(InDirectory(files.path()), notices)};
  pc::ContractBinding binding{machine};
};

TEST_F(DosNoticesTest, ADeviceNameIsOneLineADeviceAndTheOpenLooksForAFile) {
  // With the folder present, "sub\\prn" fails with 2 for the file; a missing folder would give 3
  // instead.
  files.MakeFolder("sub");
  for (const char* name :
       {"nul", "CON", "Con.txt", "sub\\prn", "C:aux.dat", "com1", "LPT3", "clock$", "con"}) {
    File file{};
    EXPECT_EQ(platform::OpenText(file, name), 2) << name << ": no such file here";
    EXPECT_EQ(file.handle, -1) << name;
  }
  // Nine opens give seven notices, in order of first use. Case, drive, folder and extension do not
  // count, so "CON", "Con.txt" and "con" share one line.
  EXPECT_EQ(NoticeLines(),
            (std::vector<std::string>{NoticeLine("DOS device NUL"), NoticeLine("DOS device CON"),
                                      NoticeLine("DOS device PRN"), NoticeLine("DOS device AUX"),
                                      NoticeLine("DOS device COM1"), NoticeLine("DOS device LPT3"),
                                      NoticeLine("DOS device CLOCK$")}));
}

TEST_F(DosNoticesTest, AFileWhoseNameOnlyStartsLikeADeviceSaysNothing) {
  files.Write("console.txt", "c");
  // Both the folder and the file begin with "nul", so a match on a mere prefix would show up here.
  files.Write("null/nul2.dat", "n");
  File file{};
  EXPECT_EQ(platform::OpenText(file, "console.txt"), platform::IoOk);
  platform::Close(file);
  EXPECT_EQ(platform::OpenForBlocks(file, "null\\nul2.dat", 1), platform::IoOk);
  platform::Close(file);
  // The same result 2 as for a device name, yet no notice: the name decides, not the failed open.
  EXPECT_EQ(platform::OpenText(file, "missing.dat"), 2);
  EXPECT_EQ(notices.str(), "");
}

TEST_F(DosNoticesTest, ATextModeTheVideoBiosDoesNotSetIsItsModeSetSaidOnce) {
  // Repeats are told apart by the mode asked for: 07h twice gives one line, and 01h adds its own.
  platform::TextMode(0x07);
  platform::TextMode(0x07);
  platform::TextMode(0x01);
  EXPECT_EQ(machine.video_bios.mode(), 0x03);
  EXPECT_EQ(NoticeLines(), (std::vector<std::string>{NoticeLine("INT 10h AH=00h AL=07h"),
                                                     NoticeLine("INT 10h AH=00h AL=01h")}));
}

TEST_F(DosNoticesTest, TheServicesTheIntroUsesSayNothing) {
  files.Write("kaax.dat", "kaax data");
  files.Write("kaax.ovr", "line\r\n");
  machine.dos.StartUp();
  platform::ClearScreen();
  // The length counts the bell: 13 visible characters and one control character.
  platform::WriteLine("Wait a moment\a", 14);
  platform::TextMode(0x03);
  platform::TextMode(0x13);  // not a text mode: colour text
  // A key with character code 0 takes two reads, first 0 and then its scan code 3Bh; no key is
  // left only after the second.
  machine.keyboard.Press(pc::Key{0x3B, 0x00});
  EXPECT_TRUE(platform::KeyAvailable());
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_EQ(platform::ReadKey(), 0x3B);
  EXPECT_FALSE(platform::KeyAvailable());
  platform::SeedRandom();
  EXPECT_LT(platform::Random(10), 10);
  platform::Delay(20);
  EXPECT_NE(platform::Allocate(100), nullptr);

  File blocks{}, text{};
  ASSERT_EQ(platform::OpenForBlocks(blocks, "KAAX.DAT", 1), platform::IoOk);
  char bytes[4];
  // Without a count argument a short read would end the program with error 100; the nine-byte file
  // has the four asked for.
  platform::BlockRead(blocks, bytes, 4);
  platform::Seek(blocks, 1);
  EXPECT_EQ(platform::FileSize(blocks), 9u);
  EXPECT_FALSE(platform::EndOfFile(blocks));
  platform::Close(blocks);
  ASSERT_EQ(platform::OpenText(text, "kaax.ovr"), platform::IoOk);
  platform::ShortString<255> line{};
  platform::ReadLine(text, line);
  EXPECT_TRUE(platform::EndOfFile(text));
  platform::Close(text);

  EXPECT_EQ(notices.str(), "");
}

}  // namespace
}  // namespace kaax_test
