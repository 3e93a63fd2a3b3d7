// The host program: out of the intro's reach.
#include "host/screenshot.h"
#include "lights/lights.h"

static_assert(sizeof(host::Screenshots) > 0);
