#pragma once
// Heap allocations made by the benchmark program so far, counted by the replaced global operator
// new in AllocCounter.cpp (the one place it is replaced). A benchmark reads AllocsNow() before and
// after its loop and reports the difference per iteration.
#include <atomic>

extern std::atomic<long> g_allocs;
extern thread_local long t_allocs;

inline long AllocsNow() {
    return g_allocs.load(std::memory_order_relaxed);
}

// Only those of the calling thread: a frame's own, without what the save writer's thread makes
// beside it at the same time (the text of a save it was handed).
inline long AllocsNowOnThisThread() {
    return t_allocs;
}
