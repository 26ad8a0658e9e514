// ge::log, the levelled lines beside it, and ge::formatString.
#include "base/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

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

void logv(const char* format, va_list args) { writeLine(stdout, "", format, args); }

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
