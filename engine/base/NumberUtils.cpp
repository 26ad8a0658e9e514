// ge::utils number and time helpers.
#include "base/NumberUtils.h"

#include <locale.h>
#include <sys/time.h>

#include <cstdlib>
#include <cstring>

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

namespace {

// The "C" locale, so that numbers in files read the same whatever the process locale is.
locale_t numberUtilsCLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

double atof(const char* text) {
    if (text == nullptr) return 0.0;
    char buf[256];
    strncpy(buf, text, sizeof(buf) - 1);
    buf[sizeof(buf) - 1] = '\0';
    // Cut 7 digits after the point: more than a float holds, and it bounds the work per number.
    if (const char* dot = strchr(buf, '.')) {
        size_t pos = static_cast<size_t>(dot - buf);
        if (pos + 8 <= sizeof(buf) - 1) buf[pos + 8] = '\0';
    }
    locale_t loc = numberUtilsCLocale();
    if (loc == static_cast<locale_t>(nullptr)) return strtod(buf, nullptr);
    return strtod_l(buf, nullptr, loc);
}

double gettime() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

} // namespace utils
} // namespace ge
