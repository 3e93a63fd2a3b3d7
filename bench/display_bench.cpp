// Benchmarks of the display layer.
#include <benchmark/benchmark.h>
