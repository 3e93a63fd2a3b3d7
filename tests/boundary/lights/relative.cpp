// An include spelled from the file's own folder reaches past any include path: only the scan of
// the intro's includes (includes.cmake) refuses it.
#include "../../../src/platform/pc/vga/vga.h"

#include "lights/lights.h"
