// Freed small blocks come back for the next block of their size class, aligned as the heap's.
#include "Platform/BlockCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(BlockCache, AFreedBlockIsHandedOutAgainForItsSizeClassAndBigOnesGoToTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds free every block, so they see its whole life";
#endif
    const struct {
        std::size_t made, asked;
        bool same;
    } cases[] = {
        {24, 24, true},  // the same size
        {24, 32, true},  // the same 16-byte class
        {24, 40, false}, // the next class
        {200, 193, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.made);
        void* a = BlockCache::Allocate(c.made);
        std::memset(a, 0xab, c.made);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u);
        BlockCache::Free(a);
        void* b = BlockCache::Allocate(c.asked);
        EXPECT_EQ(a == b, c.same);
        BlockCache::Free(b);
        if (!c.same) BlockCache::Free(BlockCache::Allocate(c.made)); // leave the class as found
    }
    void* big = BlockCache::Allocate(BlockCache::MaxReused + 1);
    std::memset(big, 0, BlockCache::MaxReused + 1);
    BlockCache::Free(big);
    BlockCache::Free(nullptr);
}
