// The frame loop: one pass per displayed frame - the text band and its scroll on a change, the
// light chase otherwise, the page flip, and the six bobs moved on the page just hidden.
#include "show/show.h"

#include "bobs/bobs.h"
#include "display/display.h"
#include "draw/draw.h"
#include "lights/lights.h"
#include "platform/platform.h"
#include "scroller/scroller.h"

int16_t FrameCount;
int16_t TextPhase;
int16_t LineIndex;
uint8_t flag;

namespace {

constexpr int16_t PassesPerLine = 180;
constexpr int16_t BandFirstRow = 1;
constexpr int16_t BandLastRow = 8;
constexpr int16_t TextX = 2;
constexpr int16_t TextY = 1;
constexpr uint8_t TextColour = 180;
constexpr uint8_t BandScrollSteps = 7;  // 14 rows: the band's 8 rows are out of sight
constexpr uint16_t ColourRegisters = 256;

void ClearBand() {
  for (int16_t y = BandFirstRow; y <= BandLastRow; ++y) DrawLine(1, y, 319, y, BandColour);
}

// A change takes two passes. The first, drawing on the page on display, clears the hidden
// page's band, scrolls its own band out of sight, draws the new line there and scrolls it back
// in; the second draws the line on the other page while that one is shown.
void KeepTextBand() {
  platform::TextChangePass();
  if (TextPhase == 0) {
    SetDrawPage(static_cast<uint16_t>(1 - flag));
    ClearBand();
    SetDrawPage(flag);
    for (uint8_t step = 0; step < BandScrollSteps; ++step) ScrollDown();
  }
  ++TextPhase;
  if (TextPhase == 1) ClearBand();
  DrawText(TextX, TextY, TextColour, NoBackground, TextLines[LineIndex]);
  if (TextPhase == 1) {
    for (uint8_t step = 0; step < BandScrollSteps; ++step) ScrollUp();
  }
}

// Each page's copy of a bob turns at its own edge contact; the other page's steps stay.
void MoveBobs() {
  for (BobMotion& motion : Motions) {
    const uint8_t edges = MoveBob(*motion.bob, flag, motion.dx[flag], motion.dy[flag]);
    if (edges & (BottomEdge | TopEdge)) motion.dy[flag] = static_cast<int16_t>(-motion.dy[flag]);
    if (edges & (RightEdge | LeftEdge)) motion.dx[flag] = static_cast<int16_t>(-motion.dx[flag]);
  }
}

}  // namespace

void FrameLoop() {
  flag = 1;
  while (!platform::KeyAvailable()) {
    SetDrawPage(flag);
    ++FrameCount;
    if (FrameCount == PassesPerLine) {
      TextPhase = 0;
      FrameCount = 0;
      ++LineIndex;
      if (LineIndex == LineCount) LineIndex = 1;
    }
    if (TextPhase < 2) {
      KeepTextBand();
    } else {
      ChaseLights();
    }
    ShowPage(static_cast<uint16_t>(1 - flag));
    MoveBobs();
    flag = static_cast<uint8_t>((flag + 1) & 1);
  }

  platform::ReadKey();
  // Register 256 is named by its low byte, so the last call sets register 0 and all end black.
  for (uint16_t n = 1; n <= ColourRegisters; ++n) SetColour(n, 0, 0, 0);
}
