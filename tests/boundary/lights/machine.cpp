// The emulated PC behind the contract: out of the intro's reach.
#include "platform/pc/machine.h"
#include "lights/lights.h"

static_assert(pc::VideoInterrupt == 0x10);
