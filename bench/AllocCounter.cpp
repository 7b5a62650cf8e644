// Counts every allocation through the global operator new, and holds the benchmark program's main.
// The physics library is set up to allocate through operator new as well, so its allocations count.
#include "AllocCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// Every operator new below goes through one of two helpers, which count first and then take memory
// from the C heap; every delete just frees. Counts never go down, so a difference between reads is
// allocations made, not memory still held.
AllocSlot g_allocSlots[AllocSlots];
thread_local long t_allocs = 0;

namespace {
std::atomic<int> slotsTaken{0};
thread_local AllocSlot* t_slot = nullptr;

void Count() {
    ++t_allocs;
    // A thread claims a slot at its first allocation and never returns it: indexes 0 to 62 get
    // their own, 63 and up all land on slot 63.
    if (!t_slot) {
        const int i = slotsTaken.fetch_add(1, std::memory_order_relaxed);
        t_slot = &g_allocSlots[std::min(i, AllocSlots - 1)];
    }
    // Load then store is exact with one writer; on the shared slot two threads could read the same
    // value and lose a count.
    if (t_slot == &g_allocSlots[AllocSlots - 1])
        t_slot->Count.fetch_add(1, std::memory_order_relaxed); // shared by the threads past the others
    else
        t_slot->Count.store(t_slot->Count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
    Count();
    // malloc(0) may return null, which would pass for a failure, so zero asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    Count();
    void* p = nullptr;
    // posix_memalign rejects alignments below pointer size; with 8-byte pointers, 4 becomes 8.
    const std::size_t a = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (posix_memalign(&p, a, size ? size : 1) != 0) throw std::bad_alloc();
    return p;
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception escaping a noexcept function would terminate the program.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, a);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// free also takes memory from posix_memalign, so the alignment can be ignored.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
