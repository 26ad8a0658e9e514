// ge::utils number and time helpers.
#include "base/NumberUtils.h"

#include <sys/time.h>
#include <time.h>

#include "math/DecimalText.h"

namespace ge {
namespace utils {

int32_t nextPOT(int32_t x) {
    if (x <= 0) return 0;
    // Unsigned arithmetic keeps x - 1 and the final + 1 defined at the ends of the range.
    uint32_t v = static_cast<uint32_t>(x) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(v + 1u);
}

double atof(const char* text) {
    return decimalFromText(text);
}

double gettime() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

double threadCpuTime() {
    struct timespec ts;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace utils
} // namespace ge
