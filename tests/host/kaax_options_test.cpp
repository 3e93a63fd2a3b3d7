// kaax's keyboard, LED and seed options end to end: programs of our own run headless through
// the whole host program, as the intro runs, and seen through its output and exit code.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kaax_run.h"
#include "platform/pc/key_names.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

// The length travels as one byte, so a line must stay within 255 characters; a longer one would be
// cut to its size modulo 256.
void Write(const std::string& line) {
  platform::WriteLine(line.data(), static_cast<uint8_t>(line.size()));
}

// Writes each key read as its code, "+" when the key test still says a key is there, and
// ends with exit code 3 at Escape.
void ReadKeysUntilEscape() {
  for (;;) {
    const auto code = static_cast<uint8_t>(platform::ReadKey());
    // The availability test comes after the read, so "+" tells of what is still waiting: the scan
    // code after an extended key's zero, or another key of the same frame. Escape is written
    // before the exit, which is why 27 closes the output.
    Write(std::to_string(code) + (platform::KeyAvailable() ? " +" : ""));
    if (code == 0x1B) platform::Exit(3);
  }
}

TEST(KaaxOptions, KeysArriveAtTheirFramesAndExtendedKeysReadAsZeroThenTheScanCode) {
  // F1 reads as 0, then 59 (3Bh). Up and a both arrive at frame 5, so 72 (48h), the second half of
  // up, still has "+" after it, and 97 for a has none.
  const KaaxRun run = RunKaaxWith({"--headless", "--key", "3:F1", "--key", "5:up", "--key", "5:a",
                                   "--key", "7:capslock", "--key", "9:escape"},
                                  ReadKeysUntilEscape);
  EXPECT_EQ(run.out, "0 +\n59\n0 +\n72 +\n97\n27\n") << "the lock key adds no key";
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.err, "");
}

void WriteTwoLinesAndExit42() {
  Write("Wait a moment for KAAX stuff !!!");
  // The literal is split because b and e are hexadecimal digits: written in one piece, the escape
  // would swallow them. Byte 81h is ü in the PC's character set, and the host is expected to print
  // it as UTF-8.
  Write(
      "\x81"
      "ber");
  platform::Exit(42);
}

TEST(KaaxOptions, HeadlessRunPrintsTheProgramsLinesAndExitsWithItsCode) {
  const KaaxRun run = RunKaaxWith({"--headless"}, WriteTwoLinesAndExit42);
  EXPECT_EQ(run.out, "Wait a moment for KAAX stuff !!!\nüber\n");
  EXPECT_EQ(run.exit_code, 42);
}

void ExhaustTheHeap() {
  Write("before");
  // The loop has no way out of its own: the run ends only when an allocation fails and raises the
  // run-time error.
  for (;;) platform::Allocate(60000);
}

TEST(KaaxOptions, ARunTimeErrorIsReportedOnStandardErrorAndIsTheExitCode) {
  const KaaxRun run = RunKaaxWith({"--headless"}, ExhaustTheHeap);
  // The exit code is the error's own number, 203, Turbo Pascal's heap overflow. The line written
  // before the error must still reach standard output.
  EXPECT_EQ(run.exit_code, 203);
  EXPECT_EQ(run.out, "before\n");
  EXPECT_NE(run.err.find("Runtime error 203"), std::string::npos) << run.err;
}

// INT 16h AH=01h is the BIOS keyboard status call. Changing the flag byte alone lights nothing;
// this call brings the LEDs into line with it.
void Refresh() {
  platform::Registers regs{};
  regs.set_ah(0x01);
  platform::Interrupt(0x16, regs);
}

// Lights as the intro's light routines switch them, with a lock key pressed in between.
void SwitchLights() {
  // At about 70 frames a second, 100 ms are 7 frames, so the refreshes fall at frames 7, 14 and 49
  // (100, 200 and 700 ms). Changing a delay moves the frame numbers the test expects.
  platform::Delay(100);
  platform::OrByte(0x0040, 0x0017, 0x40);
  Refresh();
  platform::Delay(100);
  // Bits 10h, 20h and 40h are Scroll, Num and Caps Lock, so the mask 8Fh clears all three and
  // keeps the rest of the byte. Num Lock was on from the start, which is why frame 7 shows it lit
  // though only Caps Lock was set.
  platform::AndByte(0x0040, 0x0017, static_cast<uint8_t>(~0x70));
  Refresh();
  platform::Delay(500);  // Caps Lock is pressed at frame 20 meanwhile
  Refresh();
}

TEST(KaaxOptions, TraceLedsWritesEachLedChangeWithItsFrame) {
  const KaaxRun run =
      RunKaaxWith({"--headless", "--trace-leds", "--key", "20:capslock"}, SwitchLights);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err,
            "frame 7: LEDs Num Lock on, Caps Lock on, Scroll Lock off\n"
            "frame 14: LEDs Num Lock off, Caps Lock off, Scroll Lock off\n"
            "frame 49: LEDs Num Lock off, Caps Lock on, Scroll Lock off\n")
      << "the lock key of frame 20 lights only at the next refresh";

  EXPECT_EQ(RunKaaxWith({"--headless", "--key", "20:capslock"}, SwitchLights).err, "")
      << "no trace unless asked";
}

void WriteThreeRandomNumbers() {
  // The program seeds itself before drawing, so the test also shows that --seed governs this call.
  platform::SeedRandom();
  std::string line;
  for (int i = 0; i < 3; ++i) line += std::to_string(platform::Random(1000)) + " ";
  Write(line);
}

TEST(KaaxOptions, SeedMakesTheRandomNumbersRepeatable) {
  const KaaxRun first = RunKaaxWith({"--headless", "--seed", "12345"}, WriteThreeRandomNumbers);
  // The exact numbers are pinned, not just their repetition: another generator or another use of
  // the seed fails here even if it repeats itself. The space before the line end comes from the
  // loop that joins them.
  EXPECT_EQ(first.out, "385 289 79 \n");
  EXPECT_EQ(RunKaaxWith({"--headless", "--seed", "12345"}, WriteThreeRandomNumbers).out, first.out);
  EXPECT_NE(RunKaaxWith({"--headless", "--seed", "12346"}, WriteThreeRandomNumbers).out, first.out);
}

TEST(KaaxOptions, WrongKeyAndSeedArgumentsAreUsageErrorsNamingTheOption) {
  const struct {
    std::vector<std::string> args;
    // A part of the message that standard error must contain, not the whole of it.
    std::string message;
  } cases[] = {
      {{"--headless", "--key", "5:hyper"}, "--key \"5:hyper\": no key is called hyper"},
      {{"--headless", "--key", "0:a"}, "--key \"0:a\""},
      {{"--headless", "--key", "a"}, "expected FRAME:KEY"},
      {{"--headless", "--seed", "-1"}, "--seed \"-1\""},
      {{"--headless", "--seed", "4294967296"}, "--seed \"4294967296\""},
      {{"--headless", "--cycles", "0"},
       "--cycles \"0\": N is a whole number from 1 to 1000000, or none"},
      {{"--headless", "--cycles", "1000001"}, "--cycles \"1000001\""},
      {{"--headless", "--cycles", "fast"}, "--cycles \"fast\""},
      {{"--headless", "--cycles", "-5"}, "--cycles \"-5\""},
  };
  // The numeric cases sit on the edges: 4294967296 is 2 to the 32nd, one past the largest 32-bit
  // seed, and 1000001 is one past the largest cycle count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    // The program would exit with 9, so the expected 2 also shows that it never ran.
    const KaaxRun run = RunKaaxWith(c.args, [] { platform::Exit(9); });
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

struct KeyNameCase {
  const char* name;
  // A character of 0 marks a key that gives none, such as the function, arrow and lock keys.
  uint8_t scan_code, character;
};
// The mixed spellings matter: names are matched without regard to case, and "Q" still gives the
// small q. F12's scan code does not follow on from F10's, so the codes cannot be counted up from
// F1.
const KeyNameCase kKeyNameCases[] = {
    {"a", 0x1E, 'a'},       {"Q", 0x10, 'q'},     {"m", 0x32, 'm'},        {"p", 0x19, 'p'},
    {"1", 0x02, '1'},       {"0", 0x0B, '0'},     {"space", 0x39, ' '},    {"Enter", 0x1C, 0x0D},
    {"escape", 0x01, 0x1B}, {"f1", 0x3B, 0},      {"F10", 0x44, 0},        {"f12", 0x86, 0},
    {"up", 0x48, 0},        {"down", 0x50, 0},    {"left", 0x4B, 0},       {"right", 0x4D, 0},
    {"capslock", 0x3A, 0},  {"NumLock", 0x45, 0}, {"scrolllock", 0x46, 0},
};

TEST(KeyNames, NameTheBiosScanCodeAndCharacterOfTheirKey) {
  for (const KeyNameCase& c : kKeyNameCases) {
    SCOPED_TRACE(c.name);
    const std::optional<pc::Key> key = pc::KeyNamed(c.name);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->scan_code, c.scan_code);
    EXPECT_EQ(key->character, c.character);
  }
  for (const char* unknown : {"", "f13", "aa", "-", "shift"})
    EXPECT_FALSE(pc::KeyNamed(unknown)) << unknown;
}

// Asks the video BIOS twice for a function it does not serve (AH=0Bh, the CGA palette).
void AskForTheCgaPaletteTwice() {
  // Two identical calls are needed to show that the report comes once; the comparison with the
  // whole of standard error would fail on a second line.
  for (int i = 0; i < 2; ++i) {
    platform::Registers regs{};
    regs.set_ah(0x0B);
    platform::Interrupt(0x10, regs);
  }
}

TEST(KaaxOptions, TraceUnmodelledSaysOnceWhatTheProgramUsesThatTheMachineDoesNotModel) {
  const KaaxRun traced =
      RunKaaxWith({"--headless", "--trace-unmodelled"}, AskForTheCgaPaletteTwice);
  EXPECT_EQ(traced.exit_code, 0);
  EXPECT_EQ(traced.err, "kaax: not modelled: INT 10h AH=0Bh\n");
  EXPECT_EQ(RunKaaxWith({"--headless"}, AskForTheCgaPaletteTwice).err, "") << "quiet unless asked";
}

}  // namespace
}  // namespace kaax_test
