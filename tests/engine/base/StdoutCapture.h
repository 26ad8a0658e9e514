// Runs a function with standard output (or standard error) sent to a temporary file and answers
// what it wrote (the engine's log goes to standard output, its errors and warnings to standard
// error).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace getest {

template <class Fn>
std::string captureStream(FILE* stream, Fn fn) {
    const int fd = fileno(stream);
    fflush(stream);
    FILE* sink = tmpfile();
    if (!sink) return std::string();
    const int saved = dup(fd);
    dup2(fileno(sink), fd);
    fn();
    fflush(stream);
    dup2(saved, fd);
    close(saved);
    std::string text;
    rewind(sink);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), sink)) > 0) text.append(buffer, n);
    fclose(sink);
    return text;
}

template <class Fn>
std::string captureStdout(Fn fn) {
    return captureStream(stdout, fn);
}

template <class Fn>
std::string captureStderr(Fn fn) {
    return captureStream(stderr, fn);
}

} // namespace getest
