// The emulated PC behind the contract: out of the intro's reach.
#include "lights/lights.h"
#include "platform/pc/machine.h"

static_assert(pc::VideoInterrupt == 0x10);
