// Benchmarks of the emulated VGA: the CPU write path and composing one frame.
#include <benchmark/benchmark.h>

#include "platform/pc/machine.h"
