// ge::LuaBlockPool: size classes over slabs for the script state's small blocks. Main thread.
#include "LuaBlockPool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ge {

// Frees whole slabs, so pooled blocks still handed out die with them, while blocks above
// kMaxPooledSize must be returned through resize first.
LuaBlockPool::~LuaBlockPool() {
    for (void* slab : slabs) std::free(slab);
}

// Reuses the last block freed in the class before carving a new one: 40 bytes is class 2, so 48
// bytes are carved.
void* LuaBlockPool::take(size_t size) {
    const size_t k = classOf(size);
    if (FreeBlock* block = freeLists[k]) {
        freeLists[k] = block->next;
        return block;
    }
    const size_t rounded = (k + 1) * kGrain;
    if (static_cast<size_t>(carveEnd - carveFrom) < rounded) {
        // The slab's tail that no block fits goes to the free list of its size.
        if (carveEnd - carveFrom >= static_cast<ptrdiff_t>(kGrain)) give(carveFrom, static_cast<size_t>(carveEnd - carveFrom) / kGrain * kGrain);
        void* slab = std::malloc(kSlabSize);
        if (!slab) return nullptr;
        try {
            slabs.push_back(slab);
        } catch (const std::bad_alloc&) {
            std::free(slab);
            return nullptr;
        }
        carveFrom = static_cast<char*>(slab);
        carveEnd = carveFrom + kSlabSize;
    }
    void* block = carveFrom;
    carveFrom += rounded;
    return block;
}

// The link overwrites the block's first bytes, and size must fall in the class the block was taken
// from.
void LuaBlockPool::give(void* block, size_t size) {
    const size_t k = classOf(size);
    auto* free = static_cast<FreeBlock*>(block);
    free->next = freeLists[k];
    freeLists[k] = free;
}

void* LuaBlockPool::resize(void* block, size_t oldSize, size_t newSize) {
    // With no header, oldSize alone tells which allocator owns the block.
    const bool wasPooled = block && oldSize <= kMaxPooledSize;
    if (newSize == 0) {
        if (wasPooled) {
            give(block, oldSize);
        } else {
            std::free(block);
        }
        return nullptr;
    }
    const bool pooled = newSize <= kMaxPooledSize;
    if (!block) return pooled ? take(newSize) : std::malloc(newSize);
    if (!wasPooled && !pooled) return std::realloc(block, newSize);
    // Growing from 33 to 48 bytes stays in class 2, so the block already has the room.
    if (wasPooled && pooled && classOf(oldSize) == classOf(newSize)) return block;
    void* moved = pooled ? take(newSize) : std::malloc(newSize);
    if (!moved) return nullptr;
    // Copying the smaller size stays inside both blocks: 300 to 100 copies 100 bytes.
    std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
    if (wasPooled) {
        give(block, oldSize);
    } else {
        std::free(block);
    }
    return moved;
}

} // namespace ge
