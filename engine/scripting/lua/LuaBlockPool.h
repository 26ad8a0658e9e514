// ge::LuaBlockPool: the script state's small blocks (tables, strings, closures, the nodes of
// small tables), carved from slabs and reused by size class. Lua frees each block with the size
// it was made with, so no header is kept. glibc's allocator, once a burst of objects has come
// and gone, hands small blocks out of fragmented bins several times slower than before, and the
// collector then walks objects scattered over the whole heap; slabs keep both cheap. The memory
// stays with the pool until the state is closed. Main thread only, as the state.
#pragma once

#include <cstddef>
#include <vector>

namespace ge {

class LuaBlockPool {
public:
    // Blocks up to this size come from the pool; larger ones from the system allocator. Under
    // the address sanitizer every block is the system's, so that a use after free is caught.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kMaxPooledSize = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr size_t kMaxPooledSize = 0;
#else
    static constexpr size_t kMaxPooledSize = 256;
#endif
#else
    static constexpr size_t kMaxPooledSize = 256;
#endif

    LuaBlockPool() = default;
    ~LuaBlockPool();
    LuaBlockPool(const LuaBlockPool&) = delete;
    LuaBlockPool& operator=(const LuaBlockPool&) = delete;

    // realloc's contract with Lua's sizes: newSize 0 frees (returns null); null for no memory,
    // the old block untouched.
    void* resize(void* block, size_t oldSize, size_t newSize);

private:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kClasses = kMaxPooledSize / kGrain + 1;
    static constexpr size_t kSlabSize = 64 * 1024;

    struct FreeBlock {
        FreeBlock* next;
    };

    static size_t classOf(size_t size) { return (size + kGrain - 1) / kGrain - 1; }
    void* take(size_t size);
    void give(void* block, size_t size);

    FreeBlock* freeLists[kClasses] = {};
    char* carveFrom = nullptr;
    char* carveEnd = nullptr;
    std::vector<void*> slabs;
};

} // namespace ge
