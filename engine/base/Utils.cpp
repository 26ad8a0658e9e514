// ge::utils helpers.
#include "base/Utils.h"

#include <cstdlib>
#include <cstring>

namespace ge {
namespace utils {

double atof(const char* text) {
    if (!text) return 0.0;
    char buf[256];
    strncpy(buf, text, sizeof(buf) - 1);
    buf[sizeof(buf) - 1] = '\0';
    // Cutting the digits keeps parsed numbers identical to those the data tools wrote.
    if (char* dot = strchr(buf, '.')) {
        size_t pos = static_cast<size_t>(dot - buf);
        if (pos + 8 <= 255) buf[pos + 8] = '\0';
    }
    return std::atof(buf);
}

} // namespace utils
} // namespace ge
