// ge::SizeLimit: a ceiling on what outside input (a file, a package, a script) may make the
// engine allocate: a default that real content never reaches, replaced by a setting of the
// environment or by the application. Any thread.
#pragma once

#include <atomic>
#include <cstddef>

namespace ge {

// Reads a limit's setting: a whole number above 0 (digits, after leading blanks). False for
// anything else.
bool parseSizeLimit(const char* text, size_t* limit);

class SizeLimit {
public:
    // Reads the setting (a whole positive number) once, here; a malformed one is logged and
    // the default kept.
    SizeLimit(const char* setting, size_t defaultValue);

    size_t get() const { return value.load(std::memory_order_relaxed); }
    // 0 restores the default.
    void set(size_t limit) { value.store(limit > 0 ? limit : defaultValue, std::memory_order_relaxed); }
    size_t getDefault() const { return defaultValue; }
    // The name of the setting, for log lines that say what to raise.
    const char* getSetting() const { return setting; }

private:
    const char* setting;
    size_t defaultValue;
    std::atomic<size_t> value;
};

} // namespace ge
