// ge::ThreadHeap: what the calling thread takes from the heap while it counts. The engine's own
// malloc, calloc, realloc and free (ThreadHeap.cpp), through which operator new and every C
// library allocates too, keep the count, so a load is charged the bytes it really allocates
// (its nodes, a decoder's buffers, the driver's copy of a texture), not an estimate of them; a
// thread that does not count pays one flag test. Other threads' allocations are not seen. Under a
// sanitizer, whose runtime brings its own allocator, nothing is counted (`counts()` says so).
#pragma once

#include <cstdint>

namespace ge {

struct ThreadHeap {
    bool counting = false;
    // Set once `net` passes `ceiling` while counting; cleared by `start`.
    bool over = false;
    // Bytes taken less bytes given back since `start` (frees of older blocks count too).
    int64_t net = 0;
    // The most `net` has been since `start`.
    int64_t peak = 0;
    int64_t ceiling = INT64_MAX;

    // The calling thread's count.
    static ThreadHeap& current();
    // Starts counting afresh against `ceiling`; `stop` ends it.
    static void start(int64_t ceiling);
    static void stop();
    // The heap's allocations reach the count in this build.
    static bool counts();
};

} // namespace ge
