// The C library, even the maths the scroller decoder might reach for: out of the intro's reach.
#include <math.h>

#include "lights/lights.h"

static_assert(sizeof(&sqrt) > 0);
