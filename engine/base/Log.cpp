// ge::log and ge::formatString.
#include "base/Log.h"

#include <cstdio>
#include <cstdlib>

#include "base/Console.h"
#include "base/MainThreadHandOff.h"

namespace ge {

void logv(const char* format, va_list args) {
    char line[kMaxLogLength + 2];
    int n = vsnprintf(line, kMaxLogLength + 1, format, args);
    size_t len = n < 0 ? 0 : (static_cast<size_t>(n) > kMaxLogLength ? kMaxLogLength : static_cast<size_t>(n));
    line[len] = '\n';
    line[len + 1] = '\0';
    fwrite(line, 1, len + 1, stdout);
    fflush(stdout);
    MainThreadHandOff::withConsole([&line](Console* console) { console->log(line); });
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

std::string formatString(const char* format, ...) {
    char* buffer = static_cast<char*>(malloc(kMaxFormatLength));
    if (!buffer) return std::string();
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kMaxFormatLength, format, args);
    va_end(args);
    std::string result(buffer);
    free(buffer);
    return result;
}

} // namespace ge
