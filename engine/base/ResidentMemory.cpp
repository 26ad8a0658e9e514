// The resident size from /proc/self/statm (pages, the second field). Any thread.
#include "ResidentMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace ge {

namespace {

int statmDescriptor() {
    static const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    return fd;
}

} // namespace

size_t residentBytes() {
    const int fd = statmDescriptor();
    if (fd < 0) return 0;
    char text[128];
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    text[n] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);  // the whole size
    const unsigned long long pages = std::strtoull(end, nullptr, 10);
    static const long pageSize = sysconf(_SC_PAGESIZE);
    return static_cast<size_t>(pages) * static_cast<size_t>(pageSize > 0 ? pageSize : 4096);
}

} // namespace ge
