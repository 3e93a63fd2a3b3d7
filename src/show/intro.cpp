// The main program: the VGA check and the start-up line in the text mode DOS left, the lights'
// blink, the text lines, the show in the unchained layout, and the farewell back in text mode.
#include "show/intro.h"

#include "display/display.h"
#include "lights/lights.h"
#include "platform/platform.h"
#include "scroller/scroller.h"
#include "show/show.h"

namespace {

constexpr char NoVgaLine[] = "No, chance pal !!! This demo needs a VGA Card !!!,   MARVOKS";
constexpr char WaitingLine[] = "Wait a moment for KAAX stuff !!!";
constexpr char FarewellLine[] = "Enjoy the following stuff, bye !";

template <size_t Size>
void Say(const char (&line)[Size]) {
  platform::WriteLine(line, static_cast<uint8_t>(Size - 1));
}

}  // namespace

// The run-time's start-up has run before this: text mode, keyboard, console. A missing picture
// ends the program inside the show with its own lines; everything else comes back here.
void IntroMain() {
  if (!VgaPresent()) {
    Say(NoVgaLine);
    platform::Exit(0);
  }
  platform::ClearScreen();
  Say(WaitingLine);
  BlinkLights();
  FillTextLines();

  InitUnchained();
  RunShow();

  platform::TextMode(TextMode80x25);
  platform::ClearScreen();
  Say(FarewellLine);
  BlinkLights();
  LightsOn(NumLockBit);  // left on at the end, the other two locks off
  platform::Exit(0);
}
