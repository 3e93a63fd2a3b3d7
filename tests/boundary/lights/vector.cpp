// The standard library beyond <cstdint> and <cstddef>: out of the intro's reach.
#include <vector>

#include "lights/lights.h"

static_assert(sizeof(std::vector<uint8_t>) > 0);
