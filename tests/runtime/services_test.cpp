// The run-time's other services: start-up, the heap, the random generator, delay, the
// interrupt call, and the two ways a program ends, each through the contract.
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/keyboard.h"
#include "platform/pc/runtime/dos.h"
#include "platform/pc/runtime/heap.h"
#include "platform/platform.h"
#include "runtime_test_support.h"

namespace kaax_test {
namespace {

// Real-mode address arithmetic: B800:0000 gives 0xB8000. The unsigned 16 keeps the product from
// being cut to 16 bits.
uint32_t LinearOf(platform::FarPtr far) { return far.segment * 16u + far.offset; }

TEST_F(MachineTest, HeapBlocksLieInConventionalMemoryOnParagraphsWithoutOverlap) {
  // The sizes lie on both sides of a 16-byte paragraph, and the 0 in the middle checks that an
  // empty block does not upset the one after it.
  const uint16_t sizes[] = {1, 16, 17, 1000, 0, 3};
  uint32_t next_free = pc::HeapStart;
  for (uint16_t size : sizes) {
    SCOPED_TRACE(size);
    auto* block = static_cast<uint8_t*>(platform::Allocate(size));
    const platform::FarPtr far = platform::FarAddressOf(block);
    EXPECT_EQ(far.offset, 0) << "a block starts its own segment";
    EXPECT_GE(LinearOf(far), next_free) << "no overlap with the block before";
    // This is the end of the bytes asked for, not rounded up. After 17 bytes the next block can
    // start at 32 at the earliest, since its offset must be 0; after an empty block it may start
    // at the same address.
    next_free = LinearOf(far) + size;
    if (size > 0) {
      block[size - 1] = 0x5A;  // what the program writes there, the machine's memory holds
      EXPECT_EQ(platform::PeekByte(far.segment, static_cast<uint16_t>(size - 1)), 0x5A);
    }
  }
  EXPECT_LE(next_free, pc::HeapEnd);
}

// Counts the calls to Allocate that came back. Each increment follows its call, so the call that
// ends the program is not counted.
int heap_blocks_taken = 0;
void TakeTheWholeHeap() {
  // 448 KiB hold exactly seven blocks of 65535 bytes rounded to paragraphs.
  for (int i = 0; i < 7; ++i, ++heap_blocks_taken) platform::Allocate(65535);
  platform::Allocate(0);  // takes no room: still fits
  ++heap_blocks_taken;
  // One byte needs a paragraph and none is left, so the program ends in this call and the count
  // stays at 8: seven large blocks and the empty one.
  platform::Allocate(1);
  ++heap_blocks_taken;
}

TEST_F(MachineTest, AHeapWithoutRoomForABlockEndsTheProgramWithRunTimeError203) {
  heap_blocks_taken = 0;
  ::testing::internal::CaptureStderr();
  const int exit_code = pc::RunProgram(machine, TakeTheWholeHeap);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(exit_code, 203);
  EXPECT_EQ(heap_blocks_taken, 8);
  EXPECT_NE(report.find("Runtime error 203"), std::string::npos) << report;
}

TEST(RandomGenerator, FollowsItsDocumentedFormula) {
  // seed = seed * 134775813 + 1 (mod 2^32), then (seed >> 16) * n >> 16, from seed 12345.
  pc::RandomGenerator generator;
  generator.Seed(12345);
  std::vector<uint16_t> draws;
  for (uint16_t n : std::vector<uint16_t>{100, 100, 100, 65535, 0, 7})
    draws.push_back(generator.Next(n));
  // The first step takes 12345 to 1655067934; its upper half is 25254, and 25254 * 100 >> 16 is
  // 38. A range of 0 gives 0.
  EXPECT_EQ(draws, (std::vector<uint16_t>{38, 28, 7, 36280, 0, 2}));
  EXPECT_EQ(generator.seed(), 0x57730A43u) << "Random(0) steps the seed too";
}

class SeededTest : public MachineTest {
 protected:
  // Seeded is static because it runs before the base class, and so before the machine, is
  // constructed.
  SeededTest() : MachineTest(Seeded()) {}
  static pc::MachineOptions Seeded() {
    pc::MachineOptions options;
    options.seed = 12345;
    return options;
  }
};

TEST_F(SeededTest, TheSeedOptionReplacesTheTimeOfDay) {
  platform::SeedRandom();
  // These are the first two draws of the RandomGenerator test, which starts from the same 12345,
  // so the option reached the generator unchanged.
  EXPECT_EQ(platform::Random(100), 38);
  EXPECT_EQ(platform::Random(100), 28);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(platform::Random(3), 3);
}

TEST_F(MachineTest, WithoutASeedOptionTheSeedIsTheTimeOfDay) {
  platform::SeedRandom();
  // The seed holds one part of the time in each byte, the hour on top: 13:05:09.50 would be
  // 0x0D050932. The test cannot know the time, so it checks only the ranges.
  const uint32_t seed = machine.dos.random().seed();
  EXPECT_LT(seed >> 24, 24u) << "hour";
  EXPECT_LT((seed >> 16) & 0xFF, 60u) << "minute";
  EXPECT_LT((seed >> 8) & 0xFF, 60u) << "second";
  EXPECT_LT(seed & 0xFF, 100u) << "hundredths";
}

TEST_F(MachineTest, DelayMovesTheMachineClockByItsLength) {
  // The ends of the 16-bit range are included; 65535 ms is about 6.6e13 picoseconds, far more than
  // 32 bits hold.
  for (uint16_t delay_ms : std::vector<uint16_t>{0, 1, 100, 65535}) {
    const pc::Picoseconds before = machine.clock.now();
    platform::Delay(delay_ms);
    EXPECT_EQ(machine.clock.now() - before, delay_ms * pc::PicosecondsPerMillisecond) << delay_ms;
  }
}

TEST_F(MachineTest, TwentyDelaysOf100MsPassAbout140Frames) {
  const uint64_t before = machine.frame_count();
  for (int i = 0; i < 20; ++i) platform::Delay(100);
  // Two seconds at 70.086 frames a second are 140.17 frames. The count is whole and the start may
  // fall anywhere within a frame, hence the tolerance of one.
  EXPECT_NEAR(static_cast<double>(machine.frame_count() - before), 2.0 * 70.086, 1.0);
}

TEST_F(MachineTest, TheInterruptCallHandsOverAllTenFieldsAndAnUnhandledNumberKeepsThem) {
  // Nearly every field has a value of its own, so that two fields swapped on the way in or out
  // would show in the comparison.
  const platform::Registers sent{0x0200, 0x1111, 0x2222, 0x3333, 0x4444,
                                 0x5555, 0x6666, 0x7777, 0x8888, 0x0001};
  // This is the BIOS byte of shift flags, which the call returns in AL, so AX goes from 0x0200 to
  // 0x0234.
  platform::PokeByte(0x0040, 0x0017, 0x34);
  platform::Registers regs = sent;
  platform::Interrupt(0x16, regs);  // shift flags: only AL changes
  platform::Registers expected = sent;
  expected.set_al(0x34);
  EXPECT_EQ(std::memcmp(&regs, &expected, sizeof regs), 0);

  regs = sent;
  platform::Interrupt(0x60, regs);
  EXPECT_EQ(std::memcmp(&regs, &sent, sizeof regs), 0);
}

// The ways a program can end, each run in-process as kaax runs the intro.
struct EndCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*program)();
  int exit_code;
  const char* report;  // what standard error must hold; nothing when null
};
const EndCase kEndCases[] = {
    {"returning", [] {}, 0, nullptr},
    {"exit with a code", [] { platform::Exit(7); }, 7, nullptr},
    {"exit 0 before the end",
     [] {
       platform::Exit(0);
       // Must not be reached: if Exit returned, the code would be 1 and standard error would not
       // be empty.
       platform::RunTimeError(1);
     },
     0, nullptr},
    {"run-time error", [] { platform::RunTimeError(204); }, 204,
     "Runtime error 204: invalid pointer operation"},
    {"far address of host memory",
     [] {
       // This variable lies in the test's own process and not in the machine's memory, so no
       // segment and offset can name it.
       static int host;
       platform::FarAddressOf(&host);
     },
     204, "Runtime error 204"},
    {"run-time error of the DOS's own number", [] { platform::RunTimeError(2); }, 2,
     "Runtime error 2: file not found"},
};

TEST_F(MachineTest, AProgramEndsWithTheCodeOfExitOrItsRunTimeError) {
  for (const EndCase& c : kEndCases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    // All cases run on the same machine, so a program that ended early must leave it able to run
    // the next one.
    EXPECT_EQ(pc::RunProgram(machine, c.program), c.exit_code);
    const std::string report = ::testing::internal::GetCapturedStderr();
    if (c.report == nullptr) {
      EXPECT_EQ(report, "");
    } else {
      EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
  }
}

TEST_F(MachineTest, ARunTimeErrorLeavesTheVideoModeAndTheLocksAsTheyAre) {
  ::testing::internal::CaptureStderr();
  const int exit_code = pc::RunProgram(machine, [] {
    platform::Registers regs{};
    regs.ax = 0x0013;
    platform::Interrupt(0x10, regs);
    // Sets Caps Lock (0x40) and Scroll Lock (0x10). The 0x70 expected below also holds Num Lock
    // (0x20), which must have been on already.
    platform::OrByte(0x0040, 0x0017, 0x50);
    platform::Registers refresh{};
    refresh.set_ah(0x01);
    platform::Interrupt(0x16, refresh);
    platform::Allocate(65535);
    platform::RunTimeError(100);
  });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(exit_code, 100);
  // The graphics mode outlasts the program; it is the start of the next one that returns to text,
  // as the StartUp test below shows.
  EXPECT_EQ(machine.video_bios.mode(), 0x13);
  EXPECT_EQ(platform::PeekByte(0x0040, 0x0017), 0x70);
  EXPECT_EQ(machine.keyboard.leds(), pc::ScrollLockLed | pc::NumLockLed | pc::CapsLockLed);
}

TEST_F(MachineTest, StartUpSetsTextMode3OnlyWhenAGraphicsModeIsOn) {
  // Clearing the screen first puts the line in the top left corner, where its first letter is
  // looked for at B800:0000.
  platform::ClearScreen();
  const char line[] = "left by DOS";
  platform::WriteLine(line, sizeof line - 1);
  EXPECT_EQ(pc::RunProgram(machine, [] {}), 0);
  EXPECT_EQ(platform::PeekByte(0xB800, 0), 'l') << "text mode 3 stays, and so does its screen";

  platform::Registers regs{};
  regs.ax = 0x0013;
  platform::Interrupt(0x10, regs);
  EXPECT_EQ(pc::RunProgram(machine, [] {}), 0);
  EXPECT_EQ(machine.video_bios.mode(), 0x03);
  // The mode byte in the BIOS data area must agree with the mode the video BIOS reports.
  EXPECT_EQ(platform::PeekByte(0x0040, 0x0049), 0x03);
}

}  // namespace
}  // namespace kaax_test
