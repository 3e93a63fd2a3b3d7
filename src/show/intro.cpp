// The intro's entry point. For now the program ends at once with exit code 0; the show's
// start-up, frame loop and farewell take its place.
#include "show/intro.h"

void IntroMain() {}
