// ge::log and ge::formatString: printf-style logging and formatting, any thread.
#pragma once

#include <cstdarg>
#include <string>

namespace ge {

constexpr size_t kMaxLogLength = 16380;        // characters per log line, before the newline
constexpr size_t kMaxFormatLength = 102400;    // formatter buffer, terminator included

// Formats at most kMaxLogLength characters, appends "\n", writes to standard output and hands
// the line to the director's console, which forwards it while its debugmsg switch is on.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logv(const char* format, va_list args);

// printf into a string; output longer than kMaxFormatLength - 1 bytes is cut.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ge
