// ge::SizeLimit: a ceiling read from its environment setting, or its default. Any thread.
#include "base/SizeLimit.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace ge {

namespace {

size_t sizeLimitFromEnvironment(const char* setting, size_t defaultValue) {
    const char* text = getenv(setting);
    if (!text || !*text) return defaultValue;
    size_t v = 0;
    if (parseSizeLimit(text, &v)) return v;
    logWarning("ignoring malformed %s", setting);
    return defaultValue;
}

} // namespace

bool parseSizeLimit(const char* text, size_t* limit) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text) return false;
    // Digits only after leading blanks: strtoull alone takes "-3" as a huge number.
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = strtoull(text, &end, 10);
    if (errno == ERANGE || !end || *end != '\0' || v == 0 || v > SIZE_MAX) return false;
    *limit = static_cast<size_t>(v);
    return true;
}

SizeLimit::SizeLimit(const char* name, size_t defaultLimit)
    : setting(name), defaultValue(defaultLimit), value(sizeLimitFromEnvironment(name, defaultLimit)) {}

} // namespace ge
