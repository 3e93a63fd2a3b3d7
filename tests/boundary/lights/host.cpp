// The host program: out of the intro's reach.
#include "lights/lights.h"
#include "host/screenshot.h"

static_assert(sizeof(host::Screenshots) > 0);
