// ge::log, the levelled lines beside it, and ge::formatString.
#include "base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Console.h"
#include "base/MainThreadHandOff.h"

namespace ge {

namespace {

std::atomic<LogLevel> gLogLevel{LogLevel::Info};

// One line: at most kMaxLogLength characters after the prefix, then "\n", written in one call
// so lines of two threads do not interleave.
void writeLine(FILE* stream, const char* prefix, const char* format, va_list args) {
    char line[kMaxLogLength + 2];
    size_t len = 0;
    while (prefix[len] && len < kMaxLogLength) {
        line[len] = prefix[len];
        ++len;
    }
    int n = vsnprintf(line + len, kMaxLogLength + 1 - len, format, args);
    size_t room = kMaxLogLength - len;
    len += n < 0 ? 0 : (static_cast<size_t>(n) > room ? room : static_cast<size_t>(n));
    line[len] = '\n';
    line[len + 1] = '\0';
    fwrite(line, 1, len + 1, stream);
    fflush(stream);
    MainThreadHandOff::withConsole([&line](Console* console) { console->log(line); });
}

void writeLevelled(LogLevel level, const char* format, va_list args) {
    if (static_cast<int>(level) > static_cast<int>(gLogLevel.load())) return;
    switch (level) {
        case LogLevel::Error: writeLine(stderr, "error: ", format, args); break;
        case LogLevel::Warning: writeLine(stderr, "warning: ", format, args); break;
        default: writeLine(stdout, "", format, args); break;
    }
}

} // namespace

void logv(const char* format, va_list args) { writeLevelled(LogLevel::Info, format, args); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

void setLogLevel(LogLevel level) { gLogLevel.store(level); }

LogLevel getLogLevel() { return gLogLevel.load(); }

bool parseLogLevel(const std::string& name, LogLevel* level) {
    static const LogLevel kLevels[] = {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug};
    for (LogLevel l : kLevels) {
        if (name == logLevelName(l)) {
            *level = l;
            return true;
        }
    }
    return false;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error";
        case LogLevel::Warning: return "warning";
        case LogLevel::Info: return "info";
        case LogLevel::Debug: return "debug";
    }
    return "info";
}

#define GE_LOG_AT(level)                   \
    va_list args;                          \
    va_start(args, format);                \
    writeLevelled(level, format, args);    \
    va_end(args)

void logAt(LogLevel level, const char* format, ...) { GE_LOG_AT(level); }
void logError(const char* format, ...) { GE_LOG_AT(LogLevel::Error); }
void logWarning(const char* format, ...) { GE_LOG_AT(LogLevel::Warning); }
void logInfo(const char* format, ...) { GE_LOG_AT(LogLevel::Info); }
void logDebug(const char* format, ...) { GE_LOG_AT(LogLevel::Debug); }

#undef GE_LOG_AT

std::string formatString(const char* format, ...) {
    // A first pass into a small stack buffer sizes the result; most texts (labels, descriptions)
    // fit there, and only longer ones are formatted a second time into the string itself.
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string result;
    try {
        if (needed >= 0 && static_cast<size_t>(needed) < sizeof small) {
            result.assign(small);
        } else if (needed > 0) {
            const size_t length = std::min(static_cast<size_t>(needed), kMaxFormatLength - 1);
            result.resize(length);
            vsnprintf(&result[0], length + 1, format, again);
            // The text ends at its first terminator, as a C string would (a %c of 0).
            result.resize(std::strlen(result.c_str()));
        }
    } catch (const std::bad_alloc&) {
        result.clear();
    }
    va_end(again);
    return result;
}

} // namespace ge
