// `kaaxtool ovr` as a user runs it: a separate process in a temporary folder, judged by its
// exit code, what it prints and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace kaax_test {
namespace {

namespace fs = std::filesystem;

// The support's temporary folder, read back as text and as a set of names.
class Folder : public TemporaryFolder {
 public:
  explicit Folder(const std::string& name = "scratch") : TemporaryFolder(name) {}
  std::string Read(const std::string& name) const {
    // Binary mode keeps CR, LF and Ctrl-Z as they are, which the comparisons of .ovr files depend
    // on. A file that cannot be opened reads as an empty string.
    std::ifstream in(path() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A set makes the comparison independent of the order in which the directory is listed. Folders
  // are not descended into; they count by their own name.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path()))
      names.insert(entry.path().filename().string());
    return names;
  }
};

// The result of one finished run. exit_code is -1 when the process did not exit by itself, for
// example when a signal ended it, so a crash cannot pass for one of the tool's own codes.
struct ToolRun {
  int exit_code;
  std::string out, err;
};

// Runs kaaxtool with `args` in `folder`, its standard output and error caught in files
// outside that folder.
ToolRun RunTool(const Folder& folder, const std::vector<std::string>& args) {
  // One folder serves all runs, and each run truncates the two files. Their text is therefore
  // copied into the ToolRun before the next run starts. Keeping them out of the tested folder lets
  // Names() list just what the test and the tool put there.
  static const Folder streams("streams");  // made in the first test that runs kaaxtool
  const fs::path out = streams.path() / "stdout", err = streams.path() / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they are added: first its descriptors 1 and 2
  // are opened on the stream files, then it changes into the tested folder. Relative names in args
  // are thus resolved there.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
  std::vector<std::string> argv_strings{KAAXTOOL_PATH};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv holds pointers into argv_strings, so that vector must not grow or change from here until
  // the process is started. The closing null pointer marks the end of the list for posix_spawn.
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn gives its error back as the return value. The actions are released before that
  // value is looked at, so they are freed on both paths.
  const int spawned = posix_spawn(&pid, KAAXTOOL_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start kaaxtool");
  int status = 0;
  // Waiting first means the tool has ended and written all its output by the time the stream files
  // are read.
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, streams.Read("stdout"),
          streams.Read("stderr")};
}

// The common tail of the message for a character that cannot be encoded. A case puts the file, the
// position and the character in front of it.
constexpr const char* kAlphabetMessage =
    "is not in the scroller's alphabet (space, printable ASCII, \u00E4 \u00F6 \u00FC \u00C4 \u00D6 "
    "\u00DC \u00DF)";

// The text holds umlauts, an empty line and a line end after its last line, so the round trip
// covers each of them. The set of names after encoding must match exactly, which would also reveal
// a leftover temporary file.
TEST(KaaxtoolOvr, EncodeThenDecodeGivesBackTheText) {
  Folder folder;
  const std::string text = "KAAX pr\u00E4sentiert:\n\nGr\u00FC\u00DFe an alle!\nLetzte Zeile\n";
  folder.Write("lines.txt", text);
  const ToolRun encode = RunTool(folder, {"ovr", "encode", "lines.txt", "kaax.ovr"});
  EXPECT_EQ(encode.exit_code, 0) << encode.err;
  EXPECT_EQ(encode.err, "");
  EXPECT_EQ(folder.Names(), (std::set<std::string>{"lines.txt", "kaax.ovr"}));

  const ToolRun decode = RunTool(folder, {"ovr", "decode", "kaax.ovr"});
  EXPECT_EQ(decode.exit_code, 0) << decode.err;
  EXPECT_EQ(decode.out, text);

  // With -o the text goes to the file and standard output must stay empty, while the plain decode
  // above prints the same text.
  const ToolRun to_file = RunTool(folder, {"ovr", "decode", "kaax.ovr", "-o", "back.txt"});
  EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(folder.Read("back.txt"), text);
}

TEST(KaaxtoolOvr, ShowEveryLineEndsTheFileWithAnEmptyLineAndLeavesTheDefaultAsItWas) {
  Folder folder;
  folder.Write("lines.txt", "one\ntwo\n");
  ASSERT_EQ(RunTool(folder, {"ovr", "encode", "lines.txt", "plain.ovr"}).exit_code, 0);
  const ToolRun every =
      RunTool(folder, {"ovr", "encode", "--show-every-line", "lines.txt", "every.ovr"});
  EXPECT_EQ(every.exit_code, 0) << every.err;
  EXPECT_EQ(RunTool(folder, {"ovr", "decode", "plain.ovr"}).out, "one\ntwo\n");
  EXPECT_EQ(RunTool(folder, {"ovr", "decode", "every.ovr"}).out, "one\ntwo\n\n");
  // The same lines under the same keys: only the closing line is new.
  const std::string plain = folder.Read("plain.ovr"), with_end = folder.Read("every.ovr");
  // Both files are made with the default seed, so the keys agree and the plain file must be an
  // exact prefix of the longer one.
  EXPECT_EQ(with_end.substr(0, plain.size()), plain);
  EXPECT_EQ(with_end.size(), plain.size() + 3);  // a key and CR LF
}

// One run that must fail. files maps a name to the bytes put in the folder beforehand, and error
// is looked for as a part of standard error, so a case may give a whole message or just the word
// that matters.
struct RefusalCase {
  const char* what;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  int exit_code;
  std::string error;  // a line standard error must hold
};

const RefusalCase kRefusalCases[] = {
    {"missing input",
     {"ovr", "encode", "missing.txt", "kaax.ovr"},
     {},
     1,
     "kaaxtool ovr encode: missing.txt: no such file"},
    {"a character outside the alphabet",
     {"ovr", "encode", "in.txt", "kaax.ovr"},
     {{"in.txt", "Caf\u00E9\n"}},
     1,
     std::string("kaaxtool ovr encode: in.txt: line 1, column 4: '\u00E9' (U+00E9) ") +
         kAlphabetMessage},
    {"a long line",
     {"ovr", "encode", "in.txt", "kaax.ovr"},
     {{"in.txt", "ok\n" + std::string(41, 'x')}},
     1,
     "kaaxtool ovr encode: in.txt: line 2: 41 characters; a line holds at most 40"},
    {"an output folder that does not exist",
     {"ovr", "encode", "in.txt", "no/such/kaax.ovr"},
     {{"in.txt", "ok\n"}},
     1,
     "kaaxtool ovr encode: cannot write no/such/kaax.ovr: No such file or directory"},
    {"decode: missing input",
     {"ovr", "decode", "kaax.ovr"},
     {},
     1,
     "kaaxtool ovr decode: kaax.ovr: no such file"},
    {"decode: a foreign file",
     {"ovr", "decode", "kaax.ovr", "-o", "out.txt"},
     {{"kaax.ovr", "AB\r\n"}},
     1,
     "kaaxtool ovr decode: kaax.ovr: line 1, column 1: key byte 41h is not a key of the format"},
    {"no command", {}, {}, 2, "kaaxtool: a command is required: ovr"},
    {"a group without its command",
     {"ovr"},
     {},
     2,
     "kaaxtool ovr: a command is required: encode, decode"},
    {"an unknown command",
     {"ovr", "compress", "x"},
     {},
     2,
     "kaaxtool ovr: unknown command 'compress'; the commands are: encode, decode"},
    {"an unknown group",
     {"png2"},
     {},
     2,
     "kaaxtool: unknown command 'png2'; the commands are: ovr"},
    {"a missing argument",
     {"ovr", "encode", "in.txt"},
     {{"in.txt", "ok\n"}},
     2,
     "OUT.ovr is required"},
    {"an extra argument",
     {"ovr", "encode", "in.txt", "kaax.ovr", "more"},
     {{"in.txt", "ok\n"}},
     2,
     "more"},
    {"an unknown option", {"ovr", "decode", "--fast", "kaax.ovr"}, {{"kaax.ovr", ""}}, 2, "--fast"},
};

TEST(KaaxtoolOvr, RefusesBadInputWithExitCode1AndBadUsageWith2AndWritesNothing) {
  for (const RefusalCase& c : kRefusalCases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new folder, so nothing left by one case can hide or cause a failure in the
    // next.
    Folder folder;
    std::set<std::string> names;
    for (const auto& [name, bytes] : c.files) {
      folder.Write(name, bytes);
      names.insert(name);
    }
    // An output from before must survive a failed run untouched.
    folder.Write("out.txt", "before");
    // out.txt is there in every case, so it belongs to the expected names even where the command
    // does not mention it.
    names.insert("out.txt");
    const ToolRun run = RunTool(folder, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.Names(), names) << "no output and no temporary file is left";
    EXPECT_EQ(folder.Read("out.txt"), "before");
  }
}

// The same damaged file is read twice. The strict decode refuses it and prints none of its text,
// not even the good line, while --lenient prints what comes before the Ctrl-Z and exits with 0.
TEST(KaaxtoolOvr, LenientDecodeShowsWhatTheIntroReadsAndWarns) {
  Folder folder;
  folder.Write("lines.txt", "Hallo\n");
  ASSERT_EQ(RunTool(folder, {"ovr", "encode", "lines.txt", "kaax.ovr"}).exit_code, 0);
  // The encoded line takes a key, five characters and CR LF, which is 8 bytes at offsets 0 to 7.
  // The Ctrl-Z therefore lands at offset 8 with the 4 bytes of \"junk\" behind it, the two numbers
  // the warning gives.
  folder.Write("kaax.ovr", folder.Read("kaax.ovr") + "\x1A" + "junk");
  const ToolRun strict = RunTool(folder, {"ovr", "decode", "kaax.ovr"});
  EXPECT_EQ(strict.exit_code, 1);
  EXPECT_EQ(strict.out, "");
  const ToolRun lenient = RunTool(folder, {"ovr", "decode", "--lenient", "kaax.ovr"});
  EXPECT_EQ(lenient.exit_code, 0);
  EXPECT_EQ(lenient.out, "Hallo\n");
  EXPECT_EQ(lenient.err,
            "kaaxtool ovr decode: warning: kaax.ovr: the Ctrl-Z at offset 8 ends the file for the "
            "intro; the 4 bytes "
            "after it are never read\n");
}

TEST(KaaxtoolOvr, EveryCommandHasHelp) {
  Folder folder;
  // Each pair holds the arguments and the words the help must contain. Help that was asked for
  // goes to standard output and exits with 0.
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{"--help"}, {"ovr"}},
      {{"ovr", "--help"}, {"encode", "decode"}},
      {{"ovr", "encode", "--help"}, {"IN.txt", "OUT.ovr", "--seed"}},
      {{"ovr", "decode", "--help"}, {"IN.ovr", "--output", "--lenient"}},
  };
  for (const auto& [args, words] : cases) {
    SCOPED_TRACE(args.back());
    const ToolRun run = RunTool(folder, args);
    EXPECT_EQ(run.exit_code, 0);
    for (const std::string& word : words)
      EXPECT_NE(run.out.find(word), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace kaax_test
