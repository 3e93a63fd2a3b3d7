// KAAXCHK.COM's missed retraces in DOSBox at the speeds DOS users run it at: DOSBox runs a fixed
// count of instructions a millisecond there, so the passes that miss are the program's doing.
#include <fmt/format.h>

#include <map>
#include <ostream>
#include <sstream>

#include "dosbox_support.h"
#include "platform/pc/machine.h"
#include "show/intro.h"

namespace kaax_test {
namespace {

struct PassTiming {
  long passes = -1, missed = -1, retraces = -1;
};

// KAAXTIME.TXT: "passes N missed M retraces R" for all passes, then the same after
// "text changes: " and after "elsewhere: ".
std::map<std::string, PassTiming> ReadTiming(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::map<std::string, PassTiming> timing;
  for (std::string line; std::getline(in, line);) {
    const size_t colon = line.find(':');
    const std::string kind = colon == std::string::npos ? "all" : line.substr(0, colon);
    std::istringstream words(colon == std::string::npos ? line : line.substr(colon + 1));
    PassTiming t;
    std::string passes, missed, retraces;
    if (words >> passes >> t.passes >> missed >> t.missed >> retraces >> t.retraces)
      timing[kind] = t;
  }
  return timing;
}

struct SpeedCase {
  const char* name;
  const char* cycles;
};
const SpeedCase kSpeeds[] = {
    {"DosboxDefault", DefaultSpeed},  // cycles=auto: 3000 a millisecond in real mode
    {"Fixed1800Cycles", "fixed 1800"},
};

void PrintTo(const SpeedCase& speed, std::ostream* out) { *out << speed.name; }

class DosboxTiming : public ::testing::TestWithParam<SpeedCase> {};

// 300 passes hold the text changes of passes 20-21 and 200-201, whose scroll steps wait on
// retraces and whose text is drawn pixel by pixel; every other pass must fit its frame.
TEST_P(DosboxTiming, NoPassOutsideATextChangeMissesItsRetrace) {
  const std::filesystem::path drive = FreshFolder("drive");
  std::filesystem::copy_file(KAAX_DOS_DIR "/KAAXCHK.COM", drive / "KAAXCHK.COM");
  std::filesystem::copy_file(KAAX_PICTURE_FILE, drive / "kaax.dat");
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, drive / "kaax.ovr");
  ASSERT_EQ(RunDosbox({drive, {"KAAXCHK 300 7 DUMP.BIN"}, GetParam().cycles}), 0);

  const auto timing = ReadTiming(drive / "KAAXTIME.TXT");
  ASSERT_EQ(timing.size(), 3u) << "KAAXTIME.TXT lacks a line";
  const PassTiming& all = timing.at("all");
  const PassTiming& changes = timing.at("text changes");
  const PassTiming& elsewhere = timing.at("elsewhere");
  EXPECT_EQ(all.passes, 300);
  EXPECT_EQ(changes.passes, 4) << "two text changes of two passes each";
  EXPECT_EQ(elsewhere.passes, 296);
  EXPECT_EQ(elsewhere.missed, 0) << elsewhere.retraces
                                 << " retraces went by unseen outside the text changes";
  EXPECT_LE(all.missed, 4);
  std::printf(
      "%s: passes %ld missed %ld (in text changes %ld, elsewhere %ld), retraces unseen %ld\n",
      GetParam().name, all.passes, all.missed, changes.missed, elsewhere.missed, all.retraces);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DosboxTiming, ::testing::ValuesIn(kSpeeds),
                         [](const ::testing::TestParamInfo<SpeedCase>& speed) {
                           return speed.param.name;
                         });

// The frame loop's first pass, as the time from the program's first statement to its first key
// test: STARTUP.COM's PIT count in DOSBox beside the emulated PC's clock at the same speed. The
// preparation decodes the picture twice, slides it in on retraces and blinks the lights on timed
// waits, so all of its kinds of work and waits are in the figure.
constexpr uint32_t StartUpCycles = 3000;
constexpr double PitCountsPerSecond = 1193182.0;
constexpr double FrameSeconds = 800.0 * 449 / 25175000;  // the 70 Hz modes' frame

double DosboxStartUpFrames() {
  const std::filesystem::path drive = FreshFolder("drive");
  std::filesystem::copy_file(KAAX_DOS_DIR "/STARTUP.COM", drive / "STARTUP.COM");
  std::filesystem::copy_file(KAAX_PICTURE_FILE, drive / "kaax.dat");
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, drive / "kaax.ovr");
  if (RunDosbox({drive, {"STARTUP"}, fmt::format("fixed {}", StartUpCycles)}) != 0) return -1;
  const std::vector<uint8_t> bytes = ReadBytes(drive / "STARTUP.TXT");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string startup, counts_word;
  double counts = -1;
  in >> startup >> counts_word >> counts;
  return counts < 0 ? -1 : counts / PitCountsPerSecond / FrameSeconds;
}

double EmulatedStartUpFrames(const std::filesystem::path& folder) {
  std::ostringstream sink;
  pc::MachineOptions options;
  options.cycles = StartUpCycles;
  options.seed = 7;
  options.current_directory = folder;
  options.console_echo = &sink;
  options.error_output = &sink;
  pc::Machine machine(options);
  const pc::Picoseconds start = machine.clock.now();
  pc::Picoseconds first_pass = 0;
  int key_tests = 0;
  machine.dos.AddKeyTestObserver([&] {
    if (++key_tests < 2) return;  // the first is the preparation's
    first_pass = machine.clock.now();
    throw pc::MachineStopped{0};
  });
  pc::RunProgram(machine, IntroMain);
  return static_cast<double>(first_pass - start) / 1e12 / FrameSeconds;
}

TEST(DosboxTiming, TheFrameLoopStartsOnTheFrameItStartsOnInDosbox) {
  const double dosbox = DosboxStartUpFrames();
  ASSERT_GT(dosbox, 0) << "STARTUP.COM wrote no time";
  const std::filesystem::path folder = FreshFolder("files");
  std::filesystem::copy_file(KAAX_PICTURE_FILE, folder / "kaax.dat");
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, folder / "kaax.ovr");
  const double emulated = EmulatedStartUpFrames(folder);
  std::printf("frames to the frame loop's first pass: DOSBox %.2f, the emulated PC %.2f\n", dosbox,
              emulated);
  // The picture's decoding, the bob images' building and the text lines' decoding are charged
  // as the program's own work: the two start within half a frame of each other (447.64 and
  // 447.27 frames).
  EXPECT_NEAR(emulated, dosbox, 1.0);
}

}  // namespace
}  // namespace kaax_test
