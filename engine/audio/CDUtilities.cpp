// Resource lookup of the simple audio engine's files and the singletons' check.
#include "audio/CDUtilities.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "base/FileUtils.h"

namespace sound {

std::string CDUtilities::fullPathFromRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    // The resource root stands for the application bundle: its directory components, then
    // the resource itself.
    const std::string root = ge::FileUtils::getInstance()->getDefaultResourceRootPath();
    if (root.empty()) return path;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string full = root + directory + name;
    struct stat st;
    return stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? full : path;
}

void CDUtilities::assertFirstInstance(bool first) {
    if (first) return;
    std::fputs("Attempted to allocate a second instance of a singleton.\n", stderr);
    std::abort();
}

} // namespace sound
