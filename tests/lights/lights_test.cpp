// The lock lights as the keyboard shows them: LightsOn and LightsOff on the flag byte with the
// LEDs refreshed every time, the two-second blink, and the chase's steps and their timing.
#include <gtest/gtest.h>

#include <vector>

#include "lights/lights.h"
#include "machine_fixture.h"
#include "platform/pc/keyboard.h"

namespace kaax_test {
namespace {

constexpr uint8_t AllLocks = pc::LockFlags;
constexpr uint8_t AllLeds = pc::ScrollLockLed | pc::NumLockLed | pc::CapsLockLed;

// The lock bits of the flag byte whose LEDs are `leds`.
constexpr uint8_t LockBitsOf(uint8_t leds) {
  return static_cast<uint8_t>(((leds & pc::ScrollLockLed) ? ScrollLockBit : 0) |
                              ((leds & pc::NumLockLed) ? NumLockBit : 0) |
                              ((leds & pc::CapsLockLed) ? CapsLockBit : 0));
}

struct LedChange {
  uint8_t leds;
  pc::Picoseconds when;
};

class KeyboardLights : public MachineTest {
 protected:
  KeyboardLights() : recorder(*this) { machine.keyboard.AddLedObserver(&recorder); }

  uint8_t Flags() { return machine.ReadByte(BiosDataSegment, KeyboardFlagsOffset); }
  // The flag byte as the keyboard interrupt would leave it: the LEDs are not told.
  void SetFlagsBehindTheLights(uint8_t flags) {
    machine.WriteByte(BiosDataSegment, KeyboardFlagsOffset, flags);
  }
  uint8_t Leds() { return machine.keyboard.leds(); }

  struct Recorder : pc::LedObserver {
    explicit Recorder(KeyboardLights& test) : test_(test) {}
    void OnLedsChanged(uint8_t leds, uint64_t) override {
      changes.push_back({leds, test_.machine.clock.now()});
    }
    KeyboardLights& test_;
    std::vector<LedChange> changes;
  } recorder;
};

struct SwitchCase {
  const char* what;
  uint8_t flags_before;
  bool on;
  uint8_t mask;
  uint8_t flags_after;
  uint8_t leds_after;
};

const SwitchCase kSwitchCases[] = {
    {"on: one lock", 0x00, true, NumLockBit, 0x20, pc::NumLockLed},
    {"on: all three", 0x00, true, AllLocks, 0x70, AllLeds},
    {"on: bits already set change nothing, the LEDs still follow", 0x70, true, AllLocks, 0x70,
     AllLeds},
    {"on: shift, Ctrl, Alt and Insert stay", 0x8F, true, CapsLockBit, 0xCF, pc::CapsLockLed},
    {"off: one lock of three", 0x70, false, ScrollLockBit, 0x60, pc::NumLockLed | pc::CapsLockLed},
    {"off: bits already clear change nothing, the LEDs still follow", 0x00, false, NumLockBit, 0x00,
     0},
    {"off: shift, Ctrl, Alt and Insert stay", 0xFF, false, AllLocks, 0x8F, 0},
};

TEST_F(KeyboardLights, LightsOnAndOffChangeOnlyTheirBitsAndAlwaysRefreshTheLeds) {
  for (const SwitchCase& c : kSwitchCases) {
    SCOPED_TRACE(c.what);
    // LEDs out of step with the flags, so only the refresh call can bring them in line.
    LightsOn(static_cast<uint8_t>(~LockBitsOf(c.leds_after) & AllLocks));
    LightsOff(LockBitsOf(c.leds_after));
    SetFlagsBehindTheLights(c.flags_before);
    if (c.on) {
      LightsOn(c.mask);
    } else {
      LightsOff(c.mask);
    }
    EXPECT_EQ(Flags(), c.flags_after);
    EXPECT_EQ(Leds(), c.leds_after);
  }
}

TEST_F(KeyboardLights, TheRefreshCallLeavesAWaitingKeyInTheBuffer) {
  machine.keyboard.Press({0x1E, 'a'});
  LightsOn(CapsLockBit);
  LightsOff(CapsLockBit);
  EXPECT_TRUE(platform::KeyAvailable());
  EXPECT_EQ(platform::ReadKey(), 'a');
}

TEST_F(KeyboardLights, BlinkLightsFlashesAllThreeTenTimesInAboutTwoSeconds) {
  const pc::Picoseconds start = machine.clock.now();
  BlinkLights();
  ASSERT_EQ(recorder.changes.size(), 20u);
  for (size_t i = 0; i < recorder.changes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder.changes[i].leds, i % 2 == 0 ? AllLeds : 0);
    // Each state holds for the 100 ms delay before the next change.
    EXPECT_EQ(recorder.changes[i].when - start, i * 100 * pc::PicosecondsPerMillisecond);
  }
  EXPECT_EQ(machine.clock.now() - start, 2000 * pc::PicosecondsPerMillisecond);
  EXPECT_EQ(Flags() & AllLocks, 0);
}

// The calls of ChaseLights at which the lights change, from the show's start values, and the
// single lock lit afterwards.
struct ChaseStep {
  int call;
  uint8_t leds;
};
const ChaseStep kChaseSteps[] = {
    {1, pc::NumLockLed},   {31, pc::CapsLockLed}, {61, pc::ScrollLockLed},
    {91, pc::CapsLockLed}, {121, pc::NumLockLed}, {151, pc::CapsLockLed},
};

// From the show's own start, step 0, and whatever else a caller left in LedStep, the chase
// runs its own four steps from Num Lock on, one light at a time, and leaves the shift, Ctrl,
// Alt and Insert bits as they were.
TEST_F(KeyboardLights, TheChaseStepsAtOnceThenEveryThirtiethCallFromAnyStartingStep) {
  struct Start {
    int16_t step;
    uint8_t flags_behind;  // the shift, Ctrl, Alt and Insert bits beside the locks
  };
  const Start starts[] = {
      {0, 0x00}, {0, 0x8F}, {-1, 0x8F}, {4, 0x8F}, {5, 0x8F}, {200, 0x8F}, {-32768, 0x8F},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(testing::Message()
                 << "step " << start.step << ", flags " << int{start.flags_behind});
    SetFlagsBehindTheLights(start.flags_behind);
    LightsOff(AllLocks);
    LedTimer = 29;
    LedStep = start.step;
    size_t next = 0;
    uint8_t lit = 0;
    for (int call = 1; call <= 160; ++call) {
      ChaseLights();
      if (next < std::size(kChaseSteps) && call == kChaseSteps[next].call)
        lit = kChaseSteps[next++].leds;
      ASSERT_EQ(Leds(), lit) << "after call " << call;
      ASSERT_EQ(Flags(), start.flags_behind | LockBitsOf(lit)) << "after call " << call;
    }
    EXPECT_EQ(next, std::size(kChaseSteps));
  }
}

TEST_F(KeyboardLights, ALockTheUserSwitchesKeepsItsStateUntilAStepTouchesIt) {
  LightsOff(AllLocks);
  LedTimer = 29;
  LedStep = 0;
  const auto step = [&] {
    for (int i = 0; i < 30; ++i) ChaseLights();
  };
  ChaseLights();                                        // step 1: Num Lock
  machine.keyboard.Press({pc::ScrollLockScanCode, 0});  // the user switches Scroll Lock on
  EXPECT_EQ(Flags() & AllLocks, NumLockBit | ScrollLockBit);
  step();  // step 2: Num off, Caps on
  EXPECT_EQ(Flags() & AllLocks, CapsLockBit | ScrollLockBit);
  EXPECT_EQ(Leds(), pc::CapsLockLed | pc::ScrollLockLed);
  step();  // step 3: Caps off, Scroll on (already)
  EXPECT_EQ(Flags() & AllLocks, ScrollLockBit);
  step();  // step 4: Scroll off, Caps on
  EXPECT_EQ(Flags() & AllLocks, CapsLockBit);
  EXPECT_EQ(Leds(), pc::CapsLockLed);
}

}  // namespace
}  // namespace kaax_test
