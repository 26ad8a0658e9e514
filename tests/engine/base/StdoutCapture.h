// Runs a function with standard output sent to a temporary file and answers what it wrote
// (the engine's log goes to standard output).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace getest {

template <class Fn>
std::string captureStdout(Fn fn) {
    fflush(stdout);
    FILE* sink = tmpfile();
    if (!sink) return std::string();
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(sink), STDOUT_FILENO);
    fn();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    rewind(sink);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), sink)) > 0) text.append(buffer, n);
    fclose(sink);
    return text;
}

} // namespace getest
