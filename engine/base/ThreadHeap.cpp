// The process's malloc, calloc, realloc, free and the aligned allocations, counted per thread while a load is open: the
// engine's library stands for the C library's entry points (the C++ heap and every library's C
// allocations go through them) and hands each call to the C library's own allocator.
#include "base/ThreadHeap.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

// A sanitizer's runtime brings its own allocator (and its own malloc_usable_size, which knows
// only its own blocks): under one, the process's allocator is left to it and nothing is counted.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GE_THREAD_HEAP_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GE_THREAD_HEAP_SANITIZED 1
#endif

namespace ge {

namespace {

thread_local ThreadHeap heap __attribute__((tls_model("initial-exec")));

inline void taken(ThreadHeap& h, void* block) {
    if (!block) return;
    h.net += static_cast<int64_t>(malloc_usable_size(block));
    if (h.net > h.peak) {
        h.peak = h.net;
        if (h.net > h.ceiling) h.over = true;
    }
}

inline void given(ThreadHeap& h, void* block) {
    if (block) h.net -= static_cast<int64_t>(malloc_usable_size(block));
}

} // namespace

ThreadHeap& ThreadHeap::current() { return heap; }

void ThreadHeap::start(int64_t ceiling) {
    heap.counting = true;
    heap.over = false;
    heap.net = 0;
    heap.peak = 0;
    heap.ceiling = ceiling;
}

void ThreadHeap::stop() {
    heap.counting = false;
    heap.over = false;
    heap.net = 0;
    heap.peak = 0;
    heap.ceiling = INT64_MAX;
}

bool ThreadHeap::counts() {
    static const bool live = [] {
        const ThreadHeap saved = heap;
        start(INT64_MAX);
        // Kept in a volatile so the pair is not elided: it must reach the allocator in use.
        void* volatile probe = ::operator new(64);
        const bool moved = heap.net > 0;
        ::operator delete(probe);
        heap = saved;
        return moved;
    }();
    return live;
}

} // namespace ge

#ifndef GE_THREAD_HEAP_SANITIZED

extern "C" {

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    ge::ThreadHeap& h = ge::heap;
    if (h.counting) ge::taken(h, block);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    ge::ThreadHeap& h = ge::heap;
    if (h.counting) ge::taken(h, block);
    return block;
}

void* realloc(void* block, size_t size) {
    ge::ThreadHeap& h = ge::heap;
    if (!h.counting) return __libc_realloc(block, size);
    const int64_t before = block ? static_cast<int64_t>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    // A failed realloc keeps the old block; realloc(p, 0) frees it.
    if (moved || size == 0) {
        h.net -= before;
        ge::taken(h, moved);
    }
    return moved;
}

void* reallocarray(void* block, size_t count, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

// Drivers keep pictures and buffers in aligned blocks.
static void* counted(void* block) {
    ge::ThreadHeap& h = ge::heap;
    if (h.counting) ge::taken(h, block);
    return block;
}

void* memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }
void* valloc(size_t size) { return counted(__libc_valloc(size)); }
void* pvalloc(size_t size) { return counted(__libc_pvalloc(size)); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = counted(block);
    return 0;
}

void free(void* block) {
    ge::ThreadHeap& h = ge::heap;
    if (h.counting) ge::given(h, block);
    __libc_free(block);
}

} // extern "C"

#endif // GE_THREAD_HEAP_SANITIZED
