// Every output of kaax and kaaxtool, run as the programs, into each kind of thing its path can
// name: a new name, a link to a file elsewhere, a write-protected file, a device, a FIFO and a
// descriptor of the process; each gets the bytes a plain new file gets, and stays what it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace files_test {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stat About(const fs::path& file) {
  struct stat about {};
  ::lstat(file.c_str(), &about);
  return about;
}

// What an output writes into a FIFO, where it cannot go back to fill in what it learns last.
enum class Stream {
  SameBytes,   // as into a file
  OtherBytes,  // a stream of its own (an APNG's frame count stays unsaid)
  Cannot,      // an MP4 needs an output it can seek in
};

// One output option, as a shell command run in the test's folder; OUT stands for the output's
// name, which ends in `suffix` where the option asks for one.
struct Writer {
  const char* what;
  std::string command;
  std::string suffix;
  int exit_code = 0;                           // when the output was written
  int failed_exit_code = 1;                    // when it could not be
  std::string failure = "cannot write OUT: ";  // what the failure says, before its reason
  bool same_bytes_each_run = true;             // the frame log holds wall-clock times
  Stream stream = Stream::SameBytes;           // what a FIFO gets
};

constexpr int StoppedByUntil = 124;
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// `command` as the shell runs it for an ordinary user.
std::string AsNobody(const std::string& command) {
  return "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c " + Quoted(command);
}

const std::string Kaax =
    std::string(KAAX_BINARY) + " --dir " + Quoted(KAAX_DATA_FOLDER) + " --seed 7";
const std::string Kaaxtool = KAAXTOOL_BINARY;

const Writer kWriters[] = {
    {"kaaxtool picture", Kaaxtool + " picture OUT", ".pcx"},
    {"kaaxtool pcx", Kaaxtool + " pcx in.png OUT", ".pcx"},
    {"kaaxtool png", Kaaxtool + " png in.pcx OUT", ".png"},
    {"kaaxtool icon", Kaaxtool + " icon 16 OUT", ".png"},
    {"kaaxtool ovr encode", Kaaxtool + " ovr encode in.txt OUT", ".ovr"},
    {"kaaxtool ovr decode -o", Kaaxtool + " ovr decode in.ovr -o OUT", ".txt"},
    {"kaax --screenshot", Kaax + " --headless --screenshot 50:OUT --until 60", ".png",
     StoppedByUntil},
    {"kaax --dump", Kaax + " --headless --dump 0:OUT --until 2000", ".dump", 0, 1,
     "no dump: "},  // and the file
    {"kaax --record", Kaax + " --headless --record OUT --until 60", ".gif", StoppedByUntil, 1,
     "cannot record OUT: "},
    // ffmpeg writes the file by its name.
    {"kaax --record mp4", Kaax + " --headless --record OUT --until 60", ".mp4", StoppedByUntil, 1,
     "cannot record OUT: ", true, Stream::Cannot},
    {"kaax --record webm", Kaax + " --headless --record OUT --until 60", ".webm", StoppedByUntil, 1,
     "cannot record OUT: ", false},  // Matroska gives each file a random identifier
    {"kaax --record apng", Kaax + " --headless --record OUT --until 60", ".apng", StoppedByUntil, 1,
     "cannot record OUT: ", true, Stream::OtherBytes},
    // The window's log is written as the window closes, after the run's own ending.
    {"kaax --frame-log", "SDL_VIDEODRIVER=dummy " + Kaax + " --frame-log OUT --until 20", ".log",
     StoppedByUntil, StoppedByUntil, "cannot write the frame log OUT: ", false},
};

// A writer by its name in the test's messages.
void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.what; }

class OutputsTest : public ::testing::TestWithParam<Writer> {
 protected:
  OutputsTest() {
    std::string pattern = (fs::temp_directory_path() / "kaax-outputs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder = pattern;
    // The inputs the kaaxtool commands read.
    Run(Kaaxtool + " picture in.pcx && " + Kaaxtool +
        " png in.pcx in.png && printf 'Hello\\nWorld\\n' > in.txt && " + Kaaxtool +
        " ovr encode in.txt in.ovr");
    reference = folder / ("reference" + GetParam().suffix);
    Run(Command(reference.filename().string()));
  }
  ~OutputsTest() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove(folder.string() + ".log", ignored);
  }

  std::string Command(const std::string& out) const {
    std::string command = GetParam().command;
    command.replace(command.find("OUT"), 3, Quoted(out));
    return command;
  }
  // `command` run by the shell in the folder, with the usual umask; its exit code.
  int Run(const std::string& command) const {
    const std::string line = "cd " + Quoted(folder) + " && umask 022 && (" + command + ") >>" +
                             Quoted(folder.string() + ".log") + " 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Whether the log says that the output `name` failed for `reason`: the output's failure, the
  // name and the reason, in that order.
  bool Says(const std::string& name, const std::string& reason) const {
    std::string said = GetParam().failure;
    if (said.find("OUT") != std::string::npos) said.replace(said.find("OUT"), 3, name);
    const std::string log = Log();
    const size_t at = log.find(said);
    return at != std::string::npos && log.find(name, at) != std::string::npos &&
           log.find(": " + reason, at) != std::string::npos;
  }
  std::string Log() const { return Read(folder.string() + ".log"); }
  void ExpectTheReferenceBytes(const std::string& written) const {
    if (GetParam().same_bytes_each_run) {
      EXPECT_TRUE(written == Read(reference))
          << written.size() << " bytes, not the " << Read(reference).size();
    } else {
      EXPECT_FALSE(written.empty());
    }
  }

  fs::path folder, reference;
};

TEST_P(OutputsTest, MakeANewFileWithTheModeOfAnyNewFile) {
  ASSERT_FALSE(Read(reference).empty()) << Log();
  EXPECT_EQ(About(reference).st_mode & 07777, 0644u);
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
  }
}

TEST_P(OutputsTest, ReplaceTheFileALinkLeadsToAndKeepItsModeAndTheLink) {
  fs::create_directory(folder / "real");
  const fs::path target = folder / "real" / ("target" + GetParam().suffix);
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string link = "link" + GetParam().suffix;
  fs::create_symlink(fs::path("real") / target.filename(), folder / link);

  EXPECT_EQ(Run(Command(link)), GetParam().exit_code) << Log();
  EXPECT_TRUE(fs::is_symlink(folder / link));
  ExpectTheReferenceBytes(Read(target));
  EXPECT_EQ(About(target).st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator{}), 1);
}

// As a redirection or cp: refused to an ordinary user, with the reason, and left as it was;
// root replaces it and keeps it protected. Tests run as root try both, the user as nobody.
TEST_P(OutputsTest, ReplaceAWriteProtectedFileOnlyAsRootAndKeepItProtected) {
  const std::string name = "protected" + GetParam().suffix;
  std::ofstream(folder / name) << "old";
  fs::permissions(folder / name,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const bool root = ::geteuid() == 0;
  std::string command = Command(name);
  if (root) {
    // The user's own copy of the data files: what an ordinary user may do with the build's is
    // the install test's matter, not this one's.
    const fs::path data = folder / "data";
    fs::create_directory(data);
    for (const char* file : {"kaax.dat", "kaax.ovr"}) {
      fs::copy_file(fs::path(KAAX_DATA_FOLDER) / file, data / file);
      ASSERT_EQ(::chown((data / file).c_str(), Nobody, NoGroup), 0);
    }
    for (const fs::path& owned : {folder, data})
      ASSERT_EQ(::chown(owned.c_str(), Nobody, NoGroup), 0);
    const std::string build_data = Quoted(KAAX_DATA_FOLDER);
    if (const size_t at = command.find(build_data); at != std::string::npos)
      command.replace(at, build_data.size(), Quoted(data.string()));
    command = AsNobody(command);
  }
  EXPECT_EQ(Run(command), GetParam().failed_exit_code) << Log();
  EXPECT_EQ(Read(folder / name), "old");
  EXPECT_TRUE(Says(name, "Permission denied")) << Log();
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
  }
  if (root) {
    EXPECT_EQ(Run(Command(name)), GetParam().exit_code) << Log();
    ExpectTheReferenceBytes(Read(folder / name));
  }
  EXPECT_EQ(About(folder / name).st_mode & 07777, 0444u);
}

TEST_P(OutputsTest, WriteADeviceStraightThroughAndLeaveItADevice) {
  const fs::path null = folder / ("null" + GetParam().suffix);
  if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here";
  EXPECT_EQ(Run(Command(null.filename())), GetParam().exit_code) << Log();
  EXPECT_TRUE(S_ISCHR(About(null).st_mode)) << "the device was replaced";
}

TEST_P(OutputsTest, WriteAFifoStraightThroughToItsReader) {
  if (GetParam().stream == Stream::Cannot) GTEST_SKIP() << "this kind of file is no stream";
  const std::string fifo = "pipe" + GetParam().suffix;
  ASSERT_EQ(::mkfifo((folder / fifo).c_str(), 0644), 0);
  // A reader that would wait for ever on a FIFO replaced by a file gives up.
  EXPECT_EQ(Run("timeout 5 cat " + fifo + " > caught & " + Command(fifo) +
                "; status=$?; wait; exit $status"),
            GetParam().exit_code)
      << Log();
  EXPECT_TRUE(S_ISFIFO(About(folder / fifo).st_mode)) << "the FIFO was replaced";
  if (GetParam().stream == Stream::SameBytes) {
    ExpectTheReferenceBytes(Read(folder / "caught"));
  } else {
    EXPECT_EQ(Read(folder / "caught").size(), Read(reference).size());
  }
}

// The name leads through a link to /dev/fd/3, a descriptor the process was started with: the
// bytes go there, as to /dev/stdout.
TEST_P(OutputsTest, WriteTheProcesssOwnDescriptorWhereItStands) {
  const std::string link = "descriptor" + GetParam().suffix;
  fs::create_symlink("/dev/fd/3", folder / link);
  EXPECT_EQ(Run(Command(link) + " 3>caught"), GetParam().exit_code) << Log();
  EXPECT_TRUE(fs::is_symlink(folder / link));
  ExpectTheReferenceBytes(Read(folder / "caught"));
}

// What cannot be written is said with its reason, and leaves nothing: a device that is full
// (here through a link) and a folder in the output's place.
TEST_P(OutputsTest, SayWhyTheyCannotWriteAndLeaveNothing) {
  const struct {
    const char* what;
    std::string name;
    const char* reason;
  } cases[] = {
      {"a full device", "full" + GetParam().suffix, "No space left on device"},
      {"a folder", "folder" + GetParam().suffix, "Is a directory"},
  };
  fs::create_symlink("/dev/full", folder / cases[0].name);
  fs::create_directory(folder / cases[1].name);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder.string() + ".log");
    EXPECT_EQ(Run(Command(c.name)), GetParam().failed_exit_code);
    EXPECT_TRUE(Says(c.name, c.reason)) << Log();
  }
  EXPECT_TRUE(fs::is_symlink(folder / cases[0].name));
  EXPECT_TRUE(fs::is_empty(folder / cases[1].name));
}

INSTANTIATE_TEST_SUITE_P(EachOutput, OutputsTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& param_info) {
                           std::string name;
                           for (const char* p = param_info.param.what; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace files_test
