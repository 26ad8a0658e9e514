// ge::utils number and time helpers: the engine's decimal parser, next power of two, wall
// clock, thread CPU clock.
// Pure functions; any thread.
#pragma once

#include <cstdint>

namespace ge {
namespace utils {

// Smallest power of two >= x for 1 <= x <= 2^30; x <= 0 gives 0.
int32_t nextPOT(int32_t x);

// Locale-independent decimal conversion of at most the first 255 characters of text, keeping at
// most 7 digits after the first '.'; null gives 0.
double atof(const char* text);

// Seconds since the epoch, with microseconds.
double gettime();

// CPU seconds the calling thread has used (for timing the main thread's share of a frame).
double threadCpuTime();

} // namespace utils
} // namespace ge
