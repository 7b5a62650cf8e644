#pragma once
// Small heap blocks kept by size once freed and handed out again, for code that makes and frees
// the same few sizes over and over: the physics library's proxies and tree nodes, the frames of
// timed routines. A steady game then allocates nothing there once it has met its busiest moment.
// Blocks are 16-byte aligned; sizes above MaxReused go straight to the heap. Sanitizer builds skip
// the reuse, so they still see every block's life. Main thread only.
#include <cstddef>

namespace BlockCache {
constexpr std::size_t MaxReused = 4096;
void* Allocate(std::size_t size);
void Free(void* block) noexcept;
} // namespace BlockCache
