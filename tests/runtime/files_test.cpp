// The file services as a program uses them: opens and their I/O results, block reads with and
// without count-read, seek, file size, text lines, end of file, close, and misuse.
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc/runtime/dos.h"
#include "platform/platform.h"
#include "runtime_test_support.h"

namespace kaax_test {
namespace {

using platform::File;

// The first byte of an open block file, to tell which file an open found.
char FirstByte(File& file) {
  // The count-read form of BlockRead is used so that a file with nothing to read gives a count of
  // 0 instead of ending the program with error 100. The read moves the file position on by one
  // record, and the file must have been opened with record size 1, since only one byte of room is
  // passed.
  char byte = 0;
  uint16_t count = 0;
  platform::BlockRead(file, &byte, 1, count);
  return count == 1 ? byte : '\0';
}

enum class Kind { Blocks, Text };

// One open attempt and what must come of it. On success the first byte read tells which file was
// found, which matters where two names differ only in case.
struct OpenCase {
  const char* name;  // as the program names it
  Kind kind;
  // Either IoOk or the DOS error code: 2 for file not found, 3 for path not found, 5 for access
  // denied.
  uint16_t result;
  char first_byte;  // of the file it opened, when it opened one
};
// The names here rely on the files the test below creates. For the twins, "Twin.txt" matches
// neither name exactly, and "TWIN.TXT" sorts before "twin.txt" because 'W' (0x57) is less than 'w'
// (0x77), so the open must find the file that starts with 'U'.
const OpenCase kOpenCases[] = {
    {"kaax.dat", Kind::Blocks, platform::IoOk, 'k'},
    {"KAAX.DAT", Kind::Blocks, platform::IoOk, 'k'},  // DOS names ignore case
    {"Kaax.Dat", Kind::Text, platform::IoOk, 'k'},
    {"C:kaax.dat", Kind::Blocks, platform::IoOk, 'k'},  // the current drive
    {"sub\\inner.txt", Kind::Blocks, platform::IoOk, 'i'},
    {"SUB/INNER.TXT", Kind::Text, platform::IoOk, 'i'},
    {".\\sub\\..\\kaax.dat", Kind::Blocks, platform::IoOk, 'k'},
    {"twin.txt", Kind::Blocks, platform::IoOk, 'l'},  // the exact name wins
    {"TWIN.TXT", Kind::Blocks, platform::IoOk, 'U'},
    {"Twin.txt", Kind::Blocks, platform::IoOk, 'U'},  // else the first in byte order
    {"missing.dat", Kind::Blocks, 2, 0},
    {"missing.dat", Kind::Text, 2, 0},
    {"", Kind::Blocks, 2, 0},
    {"nodir\\kaax.dat", Kind::Blocks, 3, 0},
    {"kaax.dat\\kaax.dat", Kind::Blocks, 3, 0},
    {"..\\kaax.dat", Kind::Blocks, 3, 0},  // nothing above the drive's root
    {"readonly.dat", Kind::Blocks, 5, 0},  // open for blocks asks write access
    {"readonly.dat", Kind::Text, platform::IoOk, 'r'},
    {"sub", Kind::Blocks, 5, 0},
    {"sub", Kind::Text, 5, 0},
    // The host's other kinds of file are none DOS has: a read from them might never end.
    {"zero.ovr", Kind::Text, 2, 0},  // a link to /dev/zero
    {"zero.ovr", Kind::Blocks, 2, 0},
    {"fifo.ovr", Kind::Text, 2, 0},  // opening it would wait for a writer
    {"socket.ovr", Kind::Blocks, 2, 0},
    {"huge.ovr", Kind::Text, 2, 0},                  // 2 GiB: larger than a DOS file can be
    {"largest.ovr", Kind::Text, platform::IoOk, 0},  // 2 GiB less a byte, all zeros
};

TEST_F(DosFilesTest, OpensFindFilesAsDosDoesOrAnswerWithTheDosErrorCode) {
  files.Write("kaax.dat", "kaax");
  files.Write("sub/inner.txt", "inner");
  files.Write("twin.txt", "lower");
  files.Write("TWIN.TXT", "UPPER");
  // No write permission bit at all: DOS's read-only attribute, refused even for root.
  files.Write("readonly.dat", "read only", 0444);
  std::filesystem::create_symlink("/dev/zero", files.path() / "zero.ovr");
  // This only creates the fifo's name. No writer ever opens it, so an open that did not refuse it
  // could block the test.
  ASSERT_EQ(::mkfifo((files.path() / "fifo.ovr").c_str(), 0644), 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (files.path() / "socket.ovr").string();
  // The path must be strictly shorter than sun_path, because the copy below takes size() + 1 bytes
  // to include the terminating null.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Binding is what makes the socket appear in the folder as a file; nothing has to listen or
  // connect for the open to meet it.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Sparse: they take no room on the disk.
  files.Write("huge.ovr", "");
  // 2147483648 bytes, one more than a signed 32-bit number can hold. The shift is done on a
  // uint64_t because 1 << 31 does not fit an int.
  std::filesystem::resize_file(files.path() / "huge.ovr", uint64_t{1} << 31);
  files.Write("largest.ovr", "");
  std::filesystem::resize_file(files.path() / "largest.ovr", (uint64_t{1} << 31) - 1);
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(std::string(c.name) + (c.kind == Kind::Text ? " as text" : " for blocks"));
    File file{};
    // Record size 1 makes one record one byte, as FirstByte needs.
    const uint16_t result = c.kind == Kind::Blocks ? platform::OpenForBlocks(file, c.name, 1)
                                                   : platform::OpenText(file, c.name);
    EXPECT_EQ(result, c.result);
    if (result != platform::IoOk) {
      // A refused open must leave the record marked as not open, so there is nothing to close
      // before the next case.
      EXPECT_EQ(file.handle, -1);
      continue;
    }
    EXPECT_EQ(file.text, c.kind == Kind::Text);
    if (c.kind == Kind::Blocks) {
      EXPECT_EQ(FirstByte(file), c.first_byte);
    } else {
      if (c.first_byte != 0) {  // the zeros of the largest file need not all be read
        platform::ShortString<255> line{};
        platform::ReadLine(file, line);
        EXPECT_EQ(line.text[0], c.first_byte);
      }
    }
    platform::Close(file);
    EXPECT_EQ(file.handle, -1);
  }
  ::close(listening);
}

// Runs `body` in a child process and returns its exit code: for what needs another user or a
// mount of its own, which the test process itself keeps out of.
int InChildProcess(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root passes every permission check: as root, become nobody, whom the host refuses as it
// refuses any user a file that is not theirs.
bool AsAUser() {
  if (::geteuid() != 0) return true;
  constexpr uid_t Nobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
         ::setresuid(Nobody, Nobody, Nobody) == 0;
}

constexpr int CannotSetUp = 77;  // the child could not become the user, or mount
constexpr int WrongBytes = 99;   // it opened the file but read other bytes

// The open's I/O result, or WrongBytes when the file opened but did not read as `first`.
int OpenAndRead(const char* name, Kind kind, char first) {
  File file{};
  const uint16_t result = kind == Kind::Blocks ? platform::OpenForBlocks(file, name, 1)
                                               : platform::OpenText(file, name);
  if (result != platform::IoOk) return result;
  char byte = 0;
  if (kind == Kind::Blocks) {
    byte = FirstByte(file);
  } else {
    platform::ShortString<255> line{};
    platform::ReadLine(file, line);
    byte = line.length > 0 ? line.text[0] : '\0';
  }
  platform::Close(file);
  return byte == first ? 0 : WrongBytes;
}

struct HostRefusalCase {
  const char* name;
  Kind kind;
  int result;  // the open's I/O result
};
// Files the user may read but not write are read; DOS's read-only attribute (no write
// permission at all) and a file the user may not read are refused.
const HostRefusalCase kHostRefusalCases[] = {
    {"theirs.dat", Kind::Blocks, platform::IoOk},  // r--, -w- for the group: not read-only
    {"theirs.dat", Kind::Text, platform::IoOk},
    {"readonly.dat", Kind::Blocks, 5},
    {"readonly.dat", Kind::Text, platform::IoOk},
    {"secret.dat", Kind::Blocks, 5},  // no read permission for the user
    {"secret.dat", Kind::Text, 5},
};

TEST_F(DosFilesTest, AReadWriteOpenReadsAFileTheHostLetsUsReadButNotWrite) {
  // The owner's bits read only, the group's write: the user (the owner, or nobody as one of
  // the others) may read and not write, and the file is not marked read-only.
  files.Write("theirs.dat", "their picture", 0464);
  files.Write("readonly.dat", "read only", 0444);
  files.Write("secret.dat", "secret", 0060);
  ::chmod(files.path().c_str(), 0755);
  for (const HostRefusalCase& c : kHostRefusalCases) {
    SCOPED_TRACE(std::string(c.name) + (c.kind == Kind::Text ? " as text" : " for blocks"));
    EXPECT_EQ(InChildProcess(
                  [&] { return AsAUser() ? OpenAndRead(c.name, c.kind, c.name[0]) : CannotSetUp; }),
              c.result);
  }
}

// A read-only mount of the folder, as a CD-ROM: every file reads, whatever its permission
// bits, since no one marked it read-only. Needs a mount namespace of its own, so root.
TEST_F(DosFilesTest, AReadWriteOpenReadsAFileOnAReadOnlyMedium) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting takes root";
  files.Write("kaax.dat", "kaax", 0644);
  files.Write("cdrom.dat", "cdrom", 0444);
  ::chmod(files.path().c_str(), 0755);
  const std::string folder = files.path().string();
  const auto mount_read_only = [&] {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
               0;
  };
  const int setup = InChildProcess([&] { return mount_read_only() ? 0 : CannotSetUp; });
  if (setup == CannotSetUp) GTEST_SKIP() << "no mount namespace here";
  for (const char* name : {"kaax.dat", "cdrom.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(InChildProcess([&] {
                if (!mount_read_only()) return CannotSetUp;
                return OpenAndRead(name, Kind::Blocks, name[0]);
              }),
              platform::IoOk);
    EXPECT_EQ(InChildProcess([&] {
                if (!mount_read_only() || !AsAUser()) return CannotSetUp;
                return OpenAndRead(name, Kind::Blocks, name[0]);
              }),
              platform::IoOk)
        << "as a user";
  }
}

TEST_F(DosFilesTest, EveryFailedOpenIsToldWithTheProgramsNameItsCodeAndWhy) {
  struct Told {
    std::string name;
    uint8_t code;
    std::string why;
  };
  std::vector<Told> told;
  machine.dos.SetOpenFailureObserver(
      [&](std::string_view name, uint8_t code, std::string_view why) {
        told.push_back({std::string(name), code, std::string(why)});
      });
  files.Write("kaax.ovr", "lines");
  files.Write("readonly.dat", "read only", 0444);
  files.MakeFolder("sub");
  const struct {
    const char* name;
    Kind kind;
    uint8_t code;
    const char* why;
  } cases[] = {
      {"KAAX.DAT", Kind::Blocks, 2, "no such file"},
      {"nodir\\kaax.dat", Kind::Text, 3, "no such folder on its path"},
      {"readonly.dat", Kind::Blocks, 5,
       "read-only (no write permission), and the open asks for writing"},
      {"sub", Kind::Text, 5, "a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    told.clear();
    File file{};
    const uint16_t result = c.kind == Kind::Blocks ? platform::OpenForBlocks(file, c.name, 1)
                                                   : platform::OpenText(file, c.name);
    EXPECT_EQ(result, c.code);
    ASSERT_EQ(told.size(), 1u) << "told once";
    EXPECT_EQ(told[0].name, c.name);
    EXPECT_EQ(told[0].code, c.code);
    EXPECT_EQ(told[0].why, c.why);
  }
  told.clear();
  File opened{};
  ASSERT_EQ(platform::OpenText(opened, "kaax.ovr"), platform::IoOk);
  platform::Close(opened);
  EXPECT_TRUE(told.empty()) << "an open that succeeds is not told";
}

// The limit is on open handles, not on different files: the same file is opened each time and
// still uses up a handle.
TEST_F(DosFilesTest, FifteenFilesOpenAtOnceAndTheSixteenthIsRefused) {
  files.Write("a.dat", "a");
  std::vector<File> open(16);
  for (size_t i = 0; i < 15; ++i) {
    ASSERT_EQ(platform::OpenForBlocks(open[i], "a.dat", 1), platform::IoOk);
    EXPECT_EQ(open[i].handle, static_cast<int16_t>(5 + i)) << "DOS hands out handles from 5";
  }
  // Code 4 is DOS's "too many open files". Handles 5 to 19 are all taken at this point.
  EXPECT_EQ(platform::OpenText(open[15], "a.dat"), 4);
  // open[3] holds handle 5 + 3 = 8. Closing it makes 8 the one free handle, so the next open must
  // succeed and receive it.
  platform::Close(open[3]);
  EXPECT_EQ(platform::OpenText(open[15], "a.dat"), platform::IoOk);
  EXPECT_EQ(open[15].handle, 8);
}

TEST_F(DosFilesTest, BlockReadsDeliverUpToTheCountAndSayHowMany) {
  files.Write("ten.dat", "0123456789");
  File file{};
  ASSERT_EQ(platform::OpenForBlocks(file, "ten.dat", 1), platform::IoOk);
  // The size is counted in records, which equals bytes here because the record size is 1.
  EXPECT_EQ(platform::FileSize(file), 10u);

  // The dots mark bytes that no read has touched, so the comparison below also shows that a short
  // read writes nothing beyond what it delivers.
  std::string buffer(16, '.');
  // Starts at a value no read here can return, so a call that failed to set the count would show.
  uint16_t count = 99;
  platform::BlockRead(file, buffer.data(), 4, count);
  EXPECT_EQ(count, 4);
  EXPECT_FALSE(platform::EndOfFile(file));
  platform::BlockRead(file, buffer.data(), 16, count);
  EXPECT_EQ(count, 6);
  // Six bytes were left after the first four. They overwrite the "0123" from the first read and
  // leave 16 - 6 = 10 dots.
  EXPECT_EQ(buffer, "456789..........");
  EXPECT_TRUE(platform::EndOfFile(file));
  platform::BlockRead(file, buffer.data(), 16, count);
  EXPECT_EQ(count, 0) << "at the end";

  platform::Seek(file, 7);
  // End of file follows the position, so seeking back from the end must clear it.
  EXPECT_FALSE(platform::EndOfFile(file));
  platform::BlockRead(file, buffer.data(), 3, count);
  EXPECT_EQ(buffer.substr(0, 3), "789");
  platform::Seek(file, 2);
  platform::BlockRead(file, buffer.data(), 2);  // exactly the count: no error
  EXPECT_EQ(buffer.substr(0, 2), "23");
  platform::Seek(file, 50);  // past the end, as DOS allows
  platform::BlockRead(file, buffer.data(), 1, count);
  EXPECT_EQ(count, 0);
  platform::Close(file);
}

TEST_F(DosFilesTest, RecordsBiggerThanAByteCountWholeRecordsOnly) {
  files.Write("ten.dat", "0123456789");
  File file{};
  ASSERT_EQ(platform::OpenForBlocks(file, "ten.dat", 4), platform::IoOk);
  // Ten bytes hold two whole records of 4; the 2 bytes left over do not count.
  EXPECT_EQ(platform::FileSize(file), 2u);
  std::string buffer(12, '.');
  uint16_t count = 0;
  platform::Seek(file, 1);  // record 1: byte 4
  platform::BlockRead(file, buffer.data(), 3, count);
  EXPECT_EQ(count, 1) << "the cut-off record at the end is not counted";
  // From byte 4 there are 6 bytes: one whole record and half of another. The count says 1, yet the
  // two odd bytes "89" still reach the buffer, and the rest of it stays as it was.
  EXPECT_EQ(buffer, "456789......");
  File zero{};
  // A record size of 0 is refused at the open itself, with code 12.
  EXPECT_EQ(platform::OpenForBlocks(zero, "ten.dat", 0), 12);
}

TEST_F(DosFilesTest, AShortBlockReadWithoutCountReadIsRunTimeError100) {
  files.Write("short.dat", std::string(700, 'p'));
  File file{};
  ASSERT_EQ(platform::OpenForBlocks(file, "short.dat", 1), platform::IoOk);
  std::vector<uint8_t> buffer(769);
  // The reading runs inside EndingOf so that the run-time error comes back as a result the test
  // can examine. The file holds 700 bytes and 769 are asked for, so this form of BlockRead, having
  // no count to report through, must end the program.
  const Ending ending = EndingOf([&] {
    platform::Seek(file, 0);
    platform::BlockRead(file, buffer.data(), 769);
  });
  // This has to be an ASSERT, because the lines below dereference ending.ended.
  ASSERT_TRUE(ending.ended);
  EXPECT_EQ(ending.ended->exit_code, 100);
  EXPECT_TRUE(ending.ended->runtime_error);
  EXPECT_NE(ending.error_output.find("Runtime error 100"), std::string::npos)
      << ending.error_output;
  EXPECT_NE(ending.error_output.find("short.dat"), std::string::npos) << "names the file";
  // Index 699 is the last of the 700 bytes the file has, so the whole available part arrived
  // before the error was raised.
  EXPECT_EQ(buffer[699], 'p') << "what was there was delivered";
}

struct ReadLineCase {
  const char* name;
  std::string data;
  std::vector<std::string> lines;  // one ReadLine each; the file is at its end after the last
};
// In the read-ahead case, 4095 letters and the CR fill exactly 4096 bytes, so the LF is the first
// byte after them. The line is also longer than 255, so the reader must skip the rest of it and
// still pair the LF with its CR; otherwise "z" would come out as "\nz".
const ReadLineCase kReadLineCases[] = {
    {"CR ends a line", "ab\rcd\r", {"ab", "cd"}},
    {"CR LF ends a line, and one after the last adds none", "ab\r\ncd\r\n", {"ab", "cd"}},
    {"the end of the data ends a line without CR", "ab\r\ncd", {"ab", "cd"}},
    {"a lone LF is an ordinary character", "ab\ncd\r\n\nx", {"ab\ncd", "\nx"}},
    {"only one LF goes with the CR", "ab\r\n\n", {"ab", "\n"}},
    {"an empty line before the end counts", "ab\r\n\r\ncd", {"ab", "", "cd"}},
    {"CR CR LF is an empty line", "ab\r\r\ncd", {"ab", "", "cd"}},
    {"Ctrl-Z ends the file inside a line",
     "ab\r\ncd\x1A"
     "ef\r\n",
     {"ab", "cd"}},
    {"Ctrl-Z right after a CR", "ab\r\x1A\n", {"ab"}},
    {"Ctrl-Z at the start",
     "\x1A"
     "ab",
     {""}},
    {"an empty file gives one empty line", "", {""}},
    {"a 300-character line keeps 255 and skips the rest",
     std::string(300, 'x') + "\r\nyz",
     {std::string(255, 'x'), "yz"}},
    {"a CR LF that straddles the host's read-ahead",
     std::string(4095, 'w') + "\r\nz",
     {std::string(255, 'w'), "z"}},
    {"a line of exactly 255", std::string(255, 'q') + "\rr", {std::string(255, 'q'), "r"}},
};

TEST_F(DosFilesTest, ReadLineSplitsTextAsTheRunTimeDoes) {
  for (const ReadLineCase& c : kReadLineCases) {
    SCOPED_TRACE(c.name);
    files.Write("lines.txt", c.data);
    File file{};
    ASSERT_EQ(platform::OpenText(file, "lines.txt"), platform::IoOk);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // The check is left out before the first line because an empty file, or one starting with
      // Ctrl-Z, may already be at its end and still has to give one empty line.
      if (i > 0) {
        EXPECT_FALSE(platform::EndOfFile(file)) << "before line " << i;
      }
      platform::ShortString<255> line{};
      // A stale length, so that an empty line passes only if ReadLine really sets the length to 0.
      line.length = 77;
      platform::ReadLine(file, line);
      EXPECT_EQ(std::string(line.text, line.length), c.lines[i]) << "line " << i;
    }
    EXPECT_TRUE(platform::EndOfFile(file));
    platform::ShortString<255> after{};
    after.length = 77;
    platform::ReadLine(file, after);
    EXPECT_EQ(after.length, 0) << "reading at the end gives empty lines";
    EXPECT_TRUE(platform::EndOfFile(file));
    platform::Close(file);
  }
}

// Error 104 is expected when the file is open but of the wrong kind for the service, and 103 when
// the record is not open at all.
TEST_F(DosFilesTest, ServicesOnARecordThatNamesNoFittingOpenFileAreRunTimeErrors) {
  files.Write("a.txt", "a\r\n");
  const struct {
    const char* name;
    uint8_t error;
    // Every case receives both records, freshly opened, and uses the one it needs.
    std::function<void(File& blocks, File& text)> call;
  } cases[] = {
      {"read line of a block file", 104,
       [](File& blocks, File&) {
         platform::ShortString<255> l{};
         platform::ReadLine(blocks, l);
       }},
      {"block read of a text file", 104,
       [](File&, File& text) {
         char c;
         platform::BlockRead(text, &c, 1);
       }},
      {"seek in a text file", 104, [](File&, File& text) { platform::Seek(text, 0); }},
      {"read of a closed file", 103,
       [](File& blocks, File&) {
         platform::Close(blocks);
         char c;
         uint16_t n;
         platform::BlockRead(blocks, &c, 1, n);
       }},
      {"close twice", 103,
       [](File&, File& text) {
         platform::Close(text);
         // The first close is valid; this second one must raise the error.
         platform::Close(text);
       }},
      {"end of file of a record never opened", 103,
       [](File&, File&) {
         File never{};
         platform::EndOfFile(never);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File blocks{}, text{};
    // Both records open the same file, so only the way it was opened separates them.
    ASSERT_EQ(platform::OpenForBlocks(blocks, "a.txt", 1), platform::IoOk);
    ASSERT_EQ(platform::OpenText(text, "a.txt"), platform::IoOk);
    const Ending ending = EndingOf([&] { c.call(blocks, text); });
    ASSERT_TRUE(ending.ended);
    EXPECT_EQ(ending.ended->exit_code, c.error);
    EXPECT_NE(ending.error_output.find("Runtime error " + std::to_string(c.error)),
              std::string::npos);
    // Some cases close a record themselves, which leaves its handle at -1. Closing it again here
    // would raise error 103 outside EndingOf, so only records still open are closed.
    if (blocks.handle >= 0) platform::Close(blocks);
    if (text.handle >= 0) platform::Close(text);
  }
}

}  // namespace
}  // namespace kaax_test
