// The default picture: a lake at dusk under mountains, drawn by our own code at the size of the
// show's frame, and its indexed form with the show's colours kept.
#pragma once

#include "pcx.h"

namespace kaaxtool {

// The scene in true colour, FramedWidth x FramedHeight. The same every time.
RgbPicture DrawDuskScene();

// The scene quantised into the entries the show leaves free, the show's colours in theirs.
IndexedPicture DefaultPicture();

}  // namespace kaaxtool
