#pragma once
// Heap allocations made by the benchmark program so far, counted by the replaced global operator
// new in AllocCounter.cpp (the one place it is replaced). A benchmark reads AllocsNow() before and
// after its loop and reports the difference per iteration.
#include <atomic>

extern std::atomic<long> g_allocs;

inline long AllocsNow() {
    return g_allocs.load(std::memory_order_relaxed);
}
