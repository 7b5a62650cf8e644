#pragma once
// Counts heap allocations (global operator new) so benchmarks can show that a steady path allocates
// nothing: report AllocsNow() before and after, divided by the iterations.
#include <atomic>

extern std::atomic<long> g_allocs;
inline long AllocsNow() { return g_allocs.load(std::memory_order_relaxed); }
