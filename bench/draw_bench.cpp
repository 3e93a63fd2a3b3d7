// Benchmarks of the draw layer.
#include <benchmark/benchmark.h>
