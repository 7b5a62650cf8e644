#include "Platform/BlockCache.h"

#include <new>
#include <vector>

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ReuseFreedBlocks = false;
#else
constexpr bool ReuseFreedBlocks = true;
#endif
constexpr std::size_t BlockGrainBytes = 16; // keeps the alignment callers expect
constexpr std::size_t SizeClasses = BlockCache::MaxReused / BlockGrainBytes + 1;

struct alignas(16) CachedBlockHeader {
    std::size_t sizeClass; // SizeClasses: not reused
};

std::vector<void*>* FreedBlocks() {
    // Never destroyed: blocks may be freed while the program's statics are going away. Each list
    // has room to begin with, so freeing a block rarely needs memory for the list itself.
    static auto* lists = [] {
        auto* l = new std::vector<void*>[SizeClasses];
        for (std::size_t i = 0; i < SizeClasses; ++i)
            l[i].reserve(64);
        return l;
    }();
    return lists;
}
} // namespace

void* BlockCache::Allocate(std::size_t size) {
    const std::size_t cls = (size + BlockGrainBytes - 1) / BlockGrainBytes;
    const bool reused = ReuseFreedBlocks && cls < SizeClasses;
    if (reused && !FreedBlocks()[cls].empty()) {
        void* block = FreedBlocks()[cls].back();
        FreedBlocks()[cls].pop_back();
        return static_cast<CachedBlockHeader*>(block) + 1;
    }
    auto* header = static_cast<CachedBlockHeader*>(
        ::operator new(sizeof(CachedBlockHeader) + (reused ? cls * BlockGrainBytes : size)));
    header->sizeClass = reused ? cls : SizeClasses;
    return header + 1;
}

void BlockCache::Free(void* block) noexcept {
    if (!block) return;
    CachedBlockHeader* header = static_cast<CachedBlockHeader*>(block) - 1;
    if (header->sizeClass < SizeClasses) {
        try {
            FreedBlocks()[header->sizeClass].push_back(header);
            return;
        } catch (...) {
            // Out of memory for the list: the block goes back to the heap instead.
        }
    }
    ::operator delete(header);
}
