// The lock lights: LightsOn and LightsOff on the BIOS keyboard flags, the blink and the chase,
// and the table and counters they run on.
#include "lights/lights.h"

uint8_t LedTable[2 * LedStepCount + 1] = {
    0,  // unused: the table counts from 1
    CapsLockBit,
    NumLockBit,  // step 1: Num Lock
    NumLockBit,
    CapsLockBit,  // step 2: Caps Lock
    CapsLockBit,
    ScrollLockBit,  // step 3: Scroll Lock
    ScrollLockBit,
    CapsLockBit,  // step 4: Caps Lock
};
int16_t LedTimer = 0;
int16_t LedStep = 0;

namespace {

constexpr uint8_t KeyboardInterrupt = 0x16;
constexpr uint8_t KeyAvailableService = 0x01;  // AH: INT 16h key test; the BIOS also sets
                                               // the lights while serving it
constexpr int16_t BlinkCount = 10;
constexpr uint16_t BlinkHalfPeriodMs = 100;

// Asks the keyboard BIOS whether a key waits, only for its side effect on the lights: the
// answer is ignored and no key is removed.
void RefreshLights() {
  platform::Registers regs{};
  regs.set_ah(KeyAvailableService);
  platform::Interrupt(KeyboardInterrupt, regs);
}

}  // namespace

void LightsOn(uint8_t mask) {
  platform::OrByte(BiosDataSegment, KeyboardFlagsOffset, mask);
  RefreshLights();
}

void LightsOff(uint8_t mask) {
  platform::AndByte(BiosDataSegment, KeyboardFlagsOffset, static_cast<uint8_t>(~mask));
  RefreshLights();
}

void BlinkLights() {
  for (int16_t i = 0; i < BlinkCount; ++i) {
    // Read from the table each time, as the chase reads it.
    const auto allLocks = static_cast<uint8_t>(LedTable[1] | LedTable[3] | LedTable[6]);
    LightsOn(allLocks);
    platform::Delay(BlinkHalfPeriodMs);
    LightsOff(allLocks);
    platform::Delay(BlinkHalfPeriodMs);
  }
}

void ChaseLights() {
  LedTimer = static_cast<int16_t>(LedTimer + 1);
  if (LedTimer != CallsPerLedStep) return;
  LedTimer = 0;
  // Keeps the table reads inside the table whatever a caller left in LedStep.
  if (LedStep < 0 || LedStep >= LedStepCount) LedStep = 0;
  LedStep = static_cast<int16_t>(LedStep + 1);
  LightsOff(LedTable[2 * LedStep - 1]);
  LightsOn(LedTable[2 * LedStep]);
  if (LedStep == LedStepCount) LedStep = 0;
}
