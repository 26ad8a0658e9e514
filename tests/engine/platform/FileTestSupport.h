// Helpers for the file tests: a temporary folder removed at the end, small file writers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <ftw.h>
#include <unistd.h>

namespace ge_test {

// Callback for nftw. A nonzero result from remove stops the walk.
inline int tempDirRemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

// Owns one folder. Copying is disabled because two owners would both delete it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char tmpl[] = "/tmp/ge-files-XXXXXX";
        const char* made = mkdtemp(tmpl);
        path_ = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        // FTW_DEPTH visits contents before their folder, which must be empty to be removed;
        // FTW_PHYS does not follow symbolic links.
        if (!path_.empty()) nftw(path_.c_str(), tempDirRemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending with "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

inline bool writeFile(const std::string& path, const std::string& bytes) {
    FILE* fp = fopen(path.c_str(), "wb");
    if (!fp) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // fclose comes first so that the file is closed even after a short write.
    return fclose(fp) == 0 && ok;
}

// A file that cannot be opened reads as empty.
inline std::string readFile(const std::string& path) {
    std::string out;
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) out.append(buf, n);
    fclose(fp);
    return out;
}

} // namespace ge_test
