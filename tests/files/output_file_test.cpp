// The output writer on each kind of thing an output path can name: a new name, a file with its
// mode, owner and write protection, links to either, a folder, a device, a FIFO and this
// process's own descriptors; and what readers see while a file is being written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/background_writes.h"
#include "files/output_file.h"
#include "files/temporaries.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const Bytes New = {'n', 'e', 'w'};
const std::string Old = "old contents";
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

class OutputFileTest : public ::testing::Test {
 protected:
  OutputFileTest() {
    std::string pattern = (fs::temp_directory_path() / "kaax-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder = pattern;
  }
  ~OutputFileTest() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  fs::path Put(const std::string& name, const std::string& text, mode_t mode = 0644) const {
    const fs::path file = folder / name;
    std::ofstream(file, std::ios::binary) << text;
    ::chmod(file.c_str(), mode);
    return file;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static struct stat About(const fs::path& file) {
    struct stat about {};
    ::lstat(file.c_str(), &about);
    return about;
  }
  // The names in `where`: a temporary file left behind would be among them.
  static std::vector<std::string> Names(const fs::path& where) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(where))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder;
};

const std::string NewText(New.begin(), New.end());

TEST_F(OutputFileTest, MakesANewFileWithTheModeAnyNewFileGets) {
  const mode_t umask_was = ::umask(022);
  EXPECT_EQ(files::WriteFile(folder / "out.pcx", New), 0);
  ::umask(umask_was);
  EXPECT_EQ(Read(folder / "out.pcx"), NewText);
  EXPECT_EQ(About(folder / "out.pcx").st_mode & 07777, 0644u);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.pcx"});
}

TEST_F(OutputFileTest, ReplacesAFileWholeKeepingItsMode) {
  for (const mode_t mode : {0600u, 0640u, 0664u, 0751u}) {
    SCOPED_TRACE(mode);
    const fs::path file = Put("kept.dat", Old, mode);
    EXPECT_EQ(files::WriteFile(file, New), 0);
    EXPECT_EQ(Read(file), NewText);
    EXPECT_EQ(About(file).st_mode & 07777, mode);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"kept.dat"});
  }
}

// A link is followed to the file it names, however many links and folders away: that file is
// replaced beside itself, and every link stays as it was.
TEST_F(OutputFileTest, ReplacesWhatALinkLeadsToAndKeepsTheLink) {
  fs::create_directory(folder / "real");
  const fs::path target = Put("real/picture.dat", Old, 0640);
  fs::create_symlink("real/picture.dat", folder / "near.dat");
  fs::create_symlink(folder / "near.dat", folder / "far.dat");
  for (const char* name : {"near.dat", "far.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files::WriteFile(folder / name, New), 0);
    EXPECT_TRUE(fs::is_symlink(folder / name));
    EXPECT_EQ(Read(target), NewText);
    EXPECT_EQ(About(target).st_mode & 07777, 0640u);
    EXPECT_EQ(Names(folder / "real"), std::vector<std::string>{"picture.dat"});
    std::ofstream(target) << Old;
  }
  // A link to nothing yet makes the file it names.
  fs::create_symlink("real/later.dat", folder / "dangling.dat");
  EXPECT_EQ(files::WriteFile(folder / "dangling.dat", New), 0);
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.dat"));
  EXPECT_EQ(Read(folder / "real/later.dat"), NewText);
}

TEST_F(OutputFileTest, RefusesWhatCannotBeWrittenAndLeavesItAsItWas) {
  fs::create_directory(folder / "a folder");
  fs::create_symlink("loop.b", folder / "loop.a");
  fs::create_symlink("loop.a", folder / "loop.b");
  const struct {
    const char* name;
    int error;
  } cases[] = {
      {"a folder", EISDIR},
      {"missing/out.dat", ENOENT},
      {"loop.a", ELOOP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files::WriteFile(folder / c.name, New), c.error);
  }
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"a folder", "loop.a", "loop.b"}));
  EXPECT_TRUE(fs::is_empty(folder / "a folder"));
}

// As a redirection or cp: a write-protected file is refused, except to root, who replaces it
// and keeps its protection. The refusal is seen as an ordinary user, in a child process.
TEST_F(OutputFileTest, RefusesAWriteProtectedFileUnlessRootAndKeepsItsProtection) {
  const fs::path file = Put("protected.dat", Old, 0444);
  if (::geteuid() == 0) {
    EXPECT_EQ(files::WriteFile(file, New), 0);
    EXPECT_EQ(Read(file), NewText);
    EXPECT_EQ(About(file).st_mode & 07777, 0444u);
    // The same as somebody else, in a folder anybody may write.
    ::chmod(folder.c_str(), 01777);
    const fs::path theirs = Put("theirs.dat", Old, 0444);
    ASSERT_EQ(::chown(theirs.c_str(), Nobody, NoGroup), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      const bool dropped = ::setgroups(0, nullptr) == 0 &&
                           ::setresgid(NoGroup, NoGroup, NoGroup) == 0 &&
                           ::setresuid(Nobody, Nobody, Nobody) == 0;
      ::_exit(dropped ? files::WriteFile(theirs, New) : 255);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EACCES);
    EXPECT_EQ(Read(theirs), Old);
  } else {
    EXPECT_EQ(files::WriteFile(file, New), EACCES);
    EXPECT_EQ(Read(file), Old);
  }
  EXPECT_EQ(Names(folder).size(), ::geteuid() == 0 ? 2u : 1u) << "a temporary file was left";
}

TEST_F(OutputFileTest, KeepsTheOwnerAndGroupOfAFileRootReplaces) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to somebody else";
  const fs::path file = Put("theirs.dat", Old, 0640);
  ASSERT_EQ(::chown(file.c_str(), Nobody, NoGroup), 0);
  EXPECT_EQ(files::WriteFile(file, New), 0);
  EXPECT_EQ(About(file).st_uid, Nobody);
  EXPECT_EQ(About(file).st_gid, NoGroup);
  EXPECT_EQ(About(file).st_mode & 07777, 0640u);
}

// A device is written as it is, never replaced: made here as /dev/null and /dev/full are.
TEST_F(OutputFileTest, WritesADeviceStraightThroughAndReportsWhatItSays) {
  const fs::path null = folder / "null", full = folder / "full";
  if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
      ::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
    GTEST_SKIP() << "cannot make device nodes here: " << std::strerror(errno);
  }
  EXPECT_EQ(files::WriteFile(null, New), 0);
  EXPECT_EQ(files::WriteFile(full, New), ENOSPC);
  for (const fs::path& device : {null, full}) {
    SCOPED_TRACE(device.filename().string());
    EXPECT_TRUE(S_ISCHR(About(device).st_mode));
    EXPECT_EQ(About(device).st_rdev, ::makedev(1, device == null ? 3 : 7));
  }
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"full", "null"}));
  EXPECT_EQ(files::WriteFailure(full, ENOSPC),
            "cannot write " + full.string() + ": No space left on device");
}

TEST_F(OutputFileTest, WritesAFifoStraightThrough) {
  const fs::path fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Read(fifo); });
  EXPECT_EQ(files::WriteFile(fifo, New), 0);
  reader.join();
  EXPECT_EQ(received, NewText);
  EXPECT_TRUE(S_ISFIFO(About(fifo).st_mode));
}

// A FIFO nobody reads, and a pipe nobody empties, keep the output waiting only until the stop
// check says stop or the output is cancelled: then EINTR, and the FIFO stays a FIFO.
bool stop_now = false;

TEST_F(OutputFileTest, WaitsForAReaderOrRoomOnlyUntilAStopOrACancel) {
  const fs::path fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    files::OutputFile output;
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      stop_now = true;
    });
    files::SetStopCheck([] { return stop_now; });
    EXPECT_EQ(output.Open(fifo), EINTR) << "no reader came";
    files::SetStopCheck(nullptr);
    stopper.join();
    stop_now = false;
  }
  {
    // A reader that never reads: the pipe fills, and the write waits for room.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    files::OutputFile output;
    ASSERT_EQ(output.Open(fifo), 0);
    std::thread canceller([&output] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      output.Cancel();
    });
    EXPECT_EQ(output.Write(Bytes(size_t{1} << 20, 'x')), EINTR);
    canceller.join();
    ::close(reader);
  }
  EXPECT_TRUE(S_ISFIFO(About(fifo).st_mode));
  EXPECT_EQ(files::WriteFailure("pipe", EINTR),
            "cannot write pipe: stopped before it could be written");
}

// Outputs handed over one after another reach the same FIFO one after another, whole, once a
// reader comes; what is cancelled before then is EINTR.
TEST_F(OutputFileTest, WritesInTheBackgroundInOrder) {
  const fs::path fifo = folder / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Bytes first(size_t{200} << 10, 'a'), second(size_t{200} << 10, 'b');
  files::BackgroundWrites writes;
  writes.Add(fifo, first);
  writes.Add(fifo, second);
  writes.Add(folder / "file.bin", New);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // no reader yet: nothing waits
  std::string received;
  // One reader for both, which reads on through the moment between two writers.
  std::thread reader([&] {
    const int descriptor = ::open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    while (received.size() < first.size() + second.size()) {
      const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
      if (got > 0) received.append(buffer, static_cast<size_t>(got));
      if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (got < 0) break;
    }
    ::close(descriptor);
  });
  const std::vector<files::BackgroundWrites::Result> results = writes.Finish();
  reader.join();
  ASSERT_EQ(results.size(), 3u);
  for (const auto& result : results) EXPECT_EQ(result.error, 0) << result.path;
  EXPECT_EQ(received,
            std::string(first.begin(), first.end()) + std::string(second.begin(), second.end()));
  EXPECT_EQ(Read(folder / "file.bin"), NewText);

  writes.Add(fifo, first);
  writes.Cancel();
  const auto cancelled = writes.Finish();
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0].error, EINTR);
}

// /dev/stdout and /dev/fd/N are links of /proc to a descriptor: the bytes go to that
// descriptor where it stands, in append mode if it has it, and it stays open.
TEST_F(OutputFileTest, WritesThisProcesssOwnDescriptorWhereItStands) {
  for (const char* form : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(form);
    const fs::path log = Put("log.txt", Old);
    const int descriptor = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(files::WriteFile(form + std::to_string(descriptor), New), 0);
    EXPECT_EQ(::write(descriptor, "!", 1), 1) << "the descriptor was closed";
    ::close(descriptor);
    EXPECT_EQ(Read(log), Old + NewText + "!");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"log.txt"});
  }
  EXPECT_EQ(files::WriteFile("/dev/fd/999", New), ENOENT)
      << "as a redirection to a descriptor not open";
}

// Readers of the name see the old file until the new one is complete, then all of it; an
// abandoned one leaves the old file and no temporary one.
TEST_F(OutputFileTest, ShowsReadersTheOldFileUntilTheNewOneIsCommitted) {
  const fs::path file = Put("recording.gif", Old, 0640);
  {
    files::OutputFile output;
    ASSERT_EQ(output.Open(file), 0);
    ASSERT_EQ(output.Write(New), 0);
    EXPECT_EQ(Read(file), Old);
    ASSERT_EQ(output.Write(New), 0);
    EXPECT_EQ(output.Commit(), 0);
  }
  EXPECT_EQ(Read(file), NewText + NewText);
  {
    files::OutputFile output;
    ASSERT_EQ(output.Open(file), 0);
    ASSERT_EQ(output.Write(Bytes(10, 'x')), 0);
    output.Abandon();
  }
  {
    files::OutputFile forgotten;  // neither committed nor abandoned: gone with it
    ASSERT_EQ(forgotten.Open(file), 0);
    ASSERT_EQ(forgotten.Write(Bytes(10, 'y')), 0);
  }
  EXPECT_EQ(Read(file), NewText + NewText);
  EXPECT_EQ(About(file).st_mode & 07777, 0640u);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"recording.gif"});
}

// Two writers of one name at once, as two runs recording into one GIF: the file is one of
// theirs, whole.
TEST_F(OutputFileTest, LeavesOneWholeFileWhenTwoWriteTheSameName) {
  const fs::path file = folder / "both.gif";
  files::OutputFile longer, shorter;
  ASSERT_EQ(longer.Open(file), 0);
  ASSERT_EQ(shorter.Open(file), 0);
  ASSERT_EQ(longer.Write(Bytes(5000, 'L')), 0);
  ASSERT_EQ(shorter.Write(Bytes(10, 'S')), 0);
  EXPECT_EQ(longer.Commit(), 0);
  EXPECT_EQ(shorter.Commit(), 0);
  EXPECT_EQ(Read(file), std::string(10, 'S'));
  EXPECT_EQ(Names(folder), std::vector<std::string>{"both.gif"});
}

}  // namespace
}  // namespace files_test

namespace files_test {
namespace {

// What a dying process's handler does: the files still being written go, what was put in place
// and the old files stay.
TEST_F(OutputFileTest, RemovesTheFilesBeingWrittenWhenTheProcessDies) {
  Put("old.bin", Old);
  files::OutputFile committed, replacing, making;
  ASSERT_EQ(committed.Open(folder / "done.bin"), 0);
  ASSERT_EQ(committed.Write(New), 0);
  ASSERT_EQ(committed.Commit(), 0);
  ASSERT_EQ(replacing.Open(folder / "old.bin"), 0);
  ASSERT_EQ(making.Open(folder / "new.bin"), 0);
  ASSERT_EQ(making.Write(New), 0);
  ASSERT_EQ(Names(folder).size(), 4u);  // two temporary files among them

  files::RemoveTemporariesNow();
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"done.bin", "old.bin"}));
  EXPECT_EQ(Read(folder / "old.bin"), Old);
  EXPECT_EQ(Read(folder / "done.bin"), NewText);
  // The outputs whose files are gone fail as a write to a removed name fails.
  EXPECT_NE(making.Commit(), 0);
  EXPECT_FALSE(fs::exists(folder / "new.bin"));
}

}  // namespace
}  // namespace files_test
