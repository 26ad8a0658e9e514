// A folder of the fuzz process's own, made on first use, for the files a target writes or lets
// a reader look for: names in an input then resolve to nothing of the machine's.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// Writes the input as the folder's file of that name and gives the file's path.
inline std::string writePrivateFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = privateFolder() + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

// A link of that name in the folder back to the folder itself, so "D/self", "D//self" and
// "D/D/self" are other spellings of the file "self".
inline void linkBackToPrivateFolder(const std::string& name) {
    const std::string link = privateFolder() + name;
    unlink(link.c_str());
    if (symlink(".", link.c_str()) != 0) std::perror(link.c_str());
}

} // namespace fuzzing
