// The one benchmark program: every bench/*.cpp adds its cases.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
