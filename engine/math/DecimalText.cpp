// Locale-independent decimal parsing.
#include "math/DecimalText.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace ge {

namespace {

// The "C" locale, so that numbers in files read the same whatever the process locale is.
locale_t decimalTextCLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

double decimalFromText(const char* text) {
    if (text == nullptr) return 0.0;
    char buf[256];
    strncpy(buf, text, sizeof(buf) - 1);
    buf[sizeof(buf) - 1] = '\0';
    // Cut 7 digits after the point: more than a float holds, and it bounds the work per number.
    if (const char* dot = strchr(buf, '.')) {
        size_t pos = static_cast<size_t>(dot - buf);
        if (pos + 8 <= sizeof(buf) - 1) buf[pos + 8] = '\0';
    }
    locale_t loc = decimalTextCLocale();
    if (loc == static_cast<locale_t>(nullptr)) return strtod(buf, nullptr);
    return strtod_l(buf, nullptr, loc);
}

} // namespace ge
