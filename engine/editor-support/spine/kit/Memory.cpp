// The skeleton kit's replaceable allocation routines. Main thread only.
#include "spine/kit/Memory.h"

#include <cstdlib>

namespace {

// Sends spAlloc and spFree through two replaceable pointers that start as malloc and free and are
// read at each call, so a buffer must go back under the routines that made it.
void* defaultAlloc(size_t size, const char*, int) { return std::malloc(size); }

spAllocFunction g_alloc = defaultAlloc;
spFreeFunction g_free = std::free;

} // namespace

void spSetAllocationFunctions(spAllocFunction allocFunction, spFreeFunction freeFunction) {
    g_alloc = allocFunction ? allocFunction : defaultAlloc;
    g_free = freeFunction ? freeFunction : std::free;
}

void* spAlloc(size_t size, const char* file, int line) { return g_alloc(size, file, line); }

void spFree(void* ptr) {
    // Null stops here, so an installed free routine is never called with it.
    if (ptr) g_free(ptr);
}
