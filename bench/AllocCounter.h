#pragma once
// Heap allocations made by the benchmark program so far, counted by the replaced global operator
// new in AllocCounter.cpp (the one place it is replaced). A benchmark reads AllocsNow() before and
// after its loop and reports the difference per iteration.
#include <atomic>

// One counter per thread, each written by its own thread alone, so an allocation costs a plain add
// and no locked instruction (which, at some twenty cycles, showed in the timing of code that
// allocates); the threads past the last slot share it with a locked add. A read sums them.
struct alignas(64) AllocSlot {
    std::atomic<long> Count{0};
};
inline constexpr int AllocSlots = 64;
extern AllocSlot g_allocSlots[AllocSlots];
extern thread_local long t_allocs;

inline long AllocsNow() {
    long sum = 0;
    for (const AllocSlot& s : g_allocSlots)
        sum += s.Count.load(std::memory_order_relaxed);
    return sum;
}

// Only those of the calling thread: a frame's own, without what the save writer's thread makes
// beside it at the same time (the text of a save it was handed).
inline long AllocsNowOnThisThread() {
    return t_allocs;
}
