// The keyboard's three lock lights: the lock flags switched in the BIOS data area with the
// lights brought in line by the keyboard BIOS, the start-up and farewell blink, and the chase.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The keyboard flag byte at 0040:0017 and the lock bits of it that the lights follow. The
// shift, Ctrl and Alt states (bits 0-3) and Insert (bit 7) are never changed here.
constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t KeyboardFlagsOffset = 0x0017;
constexpr uint8_t ScrollLockBit = 0x10;
constexpr uint8_t NumLockBit = 0x20;
constexpr uint8_t CapsLockBit = 0x40;

constexpr int16_t LedStepCount = 4;      // chase steps, then the first again
constexpr int16_t CallsPerLedStep = 30;  // ChaseLights calls from one step to the next

// Entries 1..8 (0 unused): four (clear, set) pairs, one per chase step, and in entries 1, 3
// and 6 the three lock bits that make the blink mask. Filled before the program starts.
extern uint8_t LedTable[2 * LedStepCount + 1];
extern int16_t LedTimer;  // ChaseLights calls since the last step, 0..29 between calls
extern int16_t LedStep;   // the step last made, 0..3 between calls (0 again after step 4)

// Flag byte := flag byte OR mask (or AND NOT mask) in one step the keyboard interrupt cannot
// split, then the refresh call, which sets the lights to the lock bits. Bits that already
// have the asked state change nothing, but the lights are still refreshed.
void LightsOn(uint8_t mask);
void LightsOff(uint8_t mask);

// Ten times all three locks on for 100 ms and off for 100 ms: about two seconds, after which
// all three are off.
void BlinkLights();

// One tick of the running light: every 30th call clears one lock and sets another, one step
// of the four in LedTable. A LedStep outside 0..3 starts the chase again at step 1.
void ChaseLights();
