// Everything an intro file may include, and what it takes from the standard headers: this must
// compile inside the boundary, or the probes that must not compile prove nothing.
#include <cstddef>
#include <cstdint>

#include "bobs/bobs.h"
#include "display/display.h"
#include "draw/draw.h"
#include "lights/lights.h"
#include "picture/picture.h"
#include "platform/platform.h"
#include "scroller/scramble.h"
#include "scroller/scroller.h"
#include "show/intro.h"
#include "show/show.h"

static_assert(sizeof(uint8_t) == 1 && sizeof(int16_t) == 2 && sizeof(uint32_t) == 4 &&
              sizeof(int64_t) == 8);
static_assert(sizeof(std::uint16_t) == 2 && sizeof(std::size_t) == sizeof(size_t));
static_assert(sizeof(uintptr_t) == sizeof(void*) && sizeof(ptrdiff_t) == sizeof(void*));
static_assert(sizeof(std::nullptr_t) == sizeof(void*));
static_assert(offsetof(platform::FarPtr, segment) == 2);
