// Small programs that kaax runs in the host tests. They drive the machine through the platform
// contract only, as the intro does, and leave what they saw in the globals below.
#pragma once

#include <cstdint>

namespace demo {

// Set before a run.
inline uint64_t frames_to_run = 0;  // retraces a program waits for before it ends
inline uint8_t exit_code = 0;       // the code ExitAfterFrames exits with

// Left by the last run.
inline bool ran = false;                    // the program started at all
inline uint64_t retraces_seen = 0;          // retrace starts the program waited for
inline uint8_t display_combination_al = 0;  // AL after INT 10h AX=1A00h

// Waits for the next vertical retrace to begin, as a page flip does: while 3DAh bit 3 is set,
// then until it is set again. Counts it in retraces_seen.
void WaitForRetraceStart();
// Waits for the retrace under way to end: the frame it ends has then been composed.
void WaitForRetraceEnd();

void ReturnAtOnce();          // ran = true, nothing else
void CountRetracesForever();  // WaitForRetraceStart in a loop that never ends
void ReturnAfterFrames();     // waits frames_to_run retraces, then returns
void ExitAfterFrames();       // waits frames_to_run retraces, then platform::Exit(exit_code)

// Mode 13h made unchained, a pattern over all four planes (the colour of pixel (x, y) is
// PatternColour), a DAC with every 6-bit level in it, and then, after each retrace start, the
// number of the retrace (low byte) written into pixel (0, 0): frame N shows N there.
void DrawNumberedFrames();
uint8_t PatternColour(int x, int y);

// Writes a console line, waits for a retrace, writes another and returns.
void WriteConsoleLines();
// Asks the video BIOS for the display combination (INT 10h AX=1A00h), as a VGA check does.
void AskDisplayCombination();

// Mode 3 with a line of coloured text at the top left, then retraces forever.
void ShowText();

}  // namespace demo
