// A folder of the fuzz process's own, made on first use, for the files a target writes or lets
// a reader look for: names in an input then resolve to nothing of the machine's.
#pragma once

#include <stdlib.h>

#include <string>

namespace fuzzing {

// The folder's path, ending in "/".
inline const std::string& privateFolder() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/ge-fuzz-XXXXXX";
        const char* made = mkdtemp(tmpl);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return path;
}

} // namespace fuzzing
