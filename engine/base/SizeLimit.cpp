// ge::SizeLimit.
#include "base/SizeLimit.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace ge {

namespace {

size_t sizeLimitFromEnvironment(const char* setting, size_t defaultValue) {
    const char* text = getenv(setting);
    if (!text || !*text) return defaultValue;
    char* end = nullptr;
    const unsigned long long v = strtoull(text, &end, 10);
    // strtoull takes "-3" as a huge number: a sign is malformed here.
    if (end && *end == '\0' && v > 0 && !strchr(text, '-')) return static_cast<size_t>(v);
    logWarning("ignoring malformed %s", setting);
    return defaultValue;
}

} // namespace

SizeLimit::SizeLimit(const char* name, size_t defaultLimit)
    : setting(name), defaultValue(defaultLimit), value(sizeLimitFromEnvironment(name, defaultLimit)) {}

} // namespace ge
