// The show: the main program's graphics half - the preparation of pages and bobs, the frame
// loop with its text band, light chase and page flips, and the state they share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bobs/bobs.h"

constexpr uint8_t BobCount = 6;
constexpr uint8_t BandColour = 20;  // colour register the text band is cleared with, set black

// The steps of one bob, per page: the pass that draws on page p moves it by (dx[p], dy[p]).
struct BobMotion {
  Bob* bob;
  int16_t dx[2];
  int16_t dy[2];
};

// ---- Show preparation (prepare.cpp) -------------------------------------------------------

// Bob i (1..6) is element i - 1. Slots 2 and 3 hold the same image.
extern BobImage* ImageSlots[BobCount];
extern Bob* Bobs[BobCount];
extern BobMotion Motions[BobCount];

// The picture with its frame and signature on pages 0 and 1, slid into view on page 0, the bob
// images in pages 2 and 3, the frame loop's counters, and the six bobs standing on both pages.
// Ends the program from inside LoadPicture when the picture cannot be opened.
void PrepareShow();

// ---- Frame loop (frame_loop.cpp) ----------------------------------------------------------

extern int16_t FrameCount;  // passes since the last text change, up to 180
extern int16_t TextPhase;   // 0: a change starts, 1: the second page lacks the line, 2: steady
extern int16_t LineIndex;   // the text line on show
// The draw page of the pass, 0 or 1; it goes on display one pass later. The frame loop has
// always called it `flag`, and the name stays.
extern uint8_t flag;

// One pass per displayed frame until a key is pressed; then reads that key and turns every
// colour register black.
void FrameLoop();

// ---- The whole show (show.cpp) ------------------------------------------------------------

// The graphics half of the program, entered in the unchained layout: PrepareShow, then FrameLoop.
void RunShow();
// True when the video BIOS's display-combination call answers as a VGA BIOS does.
bool VgaPresent();
