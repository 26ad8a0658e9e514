// ge::log and ge::formatString: printf-style logging and formatting, any thread. Every line has
// a level (ge::log's is info) and the level set filters them all: errors and warnings go to
// standard error with their prefix, info and debug lines to standard output.
#pragma once

#include <cstdarg>
#include <string>

namespace ge {

constexpr size_t kMaxLogLength = 16380;        // characters per log line, before the newline
constexpr size_t kMaxFormatLength = 102400;    // longest formatted text plus its terminator

// An info line: formats at most kMaxLogLength characters, appends "\n", writes to standard
// output and hands the line to the director's console, which forwards it while its debugmsg
// switch is on. Dropped when the level set is warning or error.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

enum class LogLevel { Error, Warning, Info, Debug };

// The most detailed level that is written (Info unless a setting says otherwise).
void setLogLevel(LogLevel level);
LogLevel getLogLevel();
// "error", "warning", "info" or "debug"; false (level untouched) for any other text.
bool parseLogLevel(const std::string& name, LogLevel* level);
const char* logLevelName(LogLevel level);

// A line at a level, dropped when the level is more detailed than the one set. Errors and
// warnings go to standard error as "error: ..." and "warning: ..."; info and debug lines go
// where ge::log writes. Every written line reaches the console as ge::log's lines do.
// Failures are warnings (the caller goes on without the thing asked for) or errors (a part of
// the system cannot work); progress is info, detail for whoever debugs is debug.
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf into a string; output longer than kMaxFormatLength - 1 bytes is cut.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ge
