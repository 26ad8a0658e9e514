// ge::FileUtils: the platform-independent part of the file utilities. Any thread for reads and
// lookups; the list setters belong to the main thread but are safe against concurrent lookups.
// Sections: Whole-file reads; Name resolution; Search paths and resolution directories; Property
// lists: bodies from the platform subclass; Existence, directories and files.
#include "base/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <ftw.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <unzip.h>

#include "base/Log.h"
#include "base/ZipUtils.h"

namespace ge {

// Resource names become paths by trying the search paths in turn, with the resolution directories
// under each, until a file exists; the answer then goes into a cache that later lookups consult
// first. The readers of plain files pass their names through this lookup before opening, while a
// zip archive's path goes straight to the zip library. The lists, the dictionary, the root and the
// cache share one reader-writer lock, and the helpers ending in Locked expect the caller to hold
// it. init seeds both lists; while either is empty, no uncached relative name can be found. The
// instance pointer has its own mutex, apart from the lookup state.
std::atomic<FileUtils*> FileUtils::s_sharedFileUtils{nullptr};

// A function-local static is built on first call, and the language makes that thread-safe, so the
// mutex is ready even for a caller that runs during static initialisation.
std::mutex& FileUtils::instanceMutex() {
    static std::mutex m;
    return m;
}

namespace {

// Atomic because the setter and getter below take no lock. It is one flag for the process, not one
// per instance.
std::atomic<bool> fileUtilsPopupNotify{true};

// Called by nftw for the entries of a tree being removed. A non-zero return stops the walk and
// becomes nftw's own result, so removeDirectory reports failure at the first entry that cannot be
// removed; what went before it stays removed.
int fileUtilsRemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    if (remove(path) != 0) {
        logWarning("Fail to remove: %s ", path);
        return -1;
    }
    return 0;
}

// The length of an open file, its position back at the start; -1 for a directory (fopen accepts
// those, and their length is meaningless) or when the file cannot be measured.
long fileLengthFromStart(FILE* fp) {
    struct stat st;
    long length = -1;
    if (fstat(fileno(fp), &st) == 0 && !S_ISDIR(st.st_mode) && fseek(fp, 0, SEEK_END) == 0) {
        length = ftell(fp);
    }
    // The rewind counts as part of the measurement: a caller that got a length may read from byte
    // 0 at once. On -1 the stream is still open and the caller closes it.
    if (length < 0 || fseek(fp, 0, SEEK_SET) != 0) return -1;
    return length;
}

void refuseIrregular(const std::string& path) {
    logWarning("%s is not a regular file (a pipe, a device or a folder); it is not read", path.c_str());
}

} // namespace

FILE* openRegularFile(const std::string& path, const char* mode) {
    // The descriptor below is opened read-only, so a mode that also writes, such as "r+", is
    // turned away before anything is opened.
    if (!mode || (mode[0] != 'r' || std::strchr(mode, '+'))) return nullptr;
    // Without O_NONBLOCK the open itself waits for a pipe's writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // The check is made on the open descriptor rather than on the path, so the file examined is
    // the one that will be read even if the name is replaced in between.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refuseIrregular(path);
        close(fd);
        return nullptr;
    }
    // O_NONBLOCK was needed just for the open; the flag is cleared so that the stream is handed
    // over with ordinary blocking reads.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* fp = fdopen(fd, mode);
    // After a successful fdopen the stream owns the descriptor and fclose releases it. When fdopen
    // fails, ownership stays here, so it must be closed by hand.
    if (!fp) close(fd);
    return fp;
}

bool isRegularFileToRead(const std::string& path) {
    struct stat st;
    // A path that cannot be examined gives false without a log line; the warning is kept for
    // something that exists but is not a regular file.
    if (stat(path.c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) return true;
    refuseIrregular(path);
    return false;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    // The pointer is swapped for null before the object is deleted, so no one can load it from the
    // static once destruction has begun. Pointers obtained earlier dangle afterwards. With no
    // instance this deletes null, which does nothing.
    delete s_sharedFileUtils.exchange(nullptr);
}

bool FileUtils::init() {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // The root is taken as it stands now, so a subclass that wants its own root here sets it
    // before calling init. A later setDefaultResourceRootPath finds this entry by value and
    // replaces it.
    searchPathList_.push_back(defaultRootPath);
    // The empty resolution stands for the search path's own directory, with no subfolder added.
    resolutionOrder_.push_back("");
    return true;
}

// The caller holds mutex_ exclusively. Emptying the map and raising the generation belong
// together: without the second, a lookup already under way could put an outdated path back into
// the emptied cache.
void FileUtils::clearCacheLocked() {
    fullPathCache_.clear();
    ++cacheGeneration_;
}

void FileUtils::purgeCachedEntries() {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    clearCacheLocked();
}

std::vector<std::pair<std::string, std::string>> FileUtils::copyFullPathCache() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return std::vector<std::pair<std::string, std::string>>(fullPathCache_.begin(), fullPathCache_.end());
}

// [SECTION] Whole-file reads

Data FileUtils::readWholeFile(const std::string& filename, bool text) {
    Data result;
    if (filename.empty()) return result;
    const std::string path = fullPathForFilename(filename);
    FILE* fp = openRegularFile(path, text ? "rt" : "rb");
    if (!fp) return result;

    const long length = fileLengthFromStart(fp);
    if (length < 0) {
        fclose(fp);
        return result;
    }
    const size_t size = static_cast<size_t>(length);
    // Text needs one byte more for the terminator written below. The read count never exceeds
    // size, so buffer[read] stays inside the block: a 10-byte file gets 11 bytes and its NUL lands
    // at index 10 at the latest.
    auto* buffer = static_cast<unsigned char*>(malloc(size + (text ? 1 : 0)));
    if (!buffer) {
        fclose(fp);
        return result;
    }
    const size_t read = size > 0 ? fread(buffer, 1, size, fp) : 0;
    // The error flag belongs to the stream, so it has to be read before fclose.
    const bool failed = ferror(fp) != 0;
    fclose(fp);
    if (text) buffer[read] = '\0';
    // An empty file and a failed read end the same way, as an empty Data. A read that stops short
    // without a stream error is kept, with the count really read.
    if (read == 0 || failed) {
        free(buffer);
        return result;
    }
    // The size passed on leaves out the text terminator.
    result.adoptBytes(buffer, static_cast<ssize_t>(read));
    return result;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    Data data = readWholeFile(filename, true);
    if (data.isNull()) return std::string();
    // The block holds a NUL after its last byte; the text ends at the first NUL.
    return std::string(reinterpret_cast<const char*>(data.getBytes()));
}

Data FileUtils::getDataFromFile(const std::string& filename) { return readWholeFile(filename, false); }

unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size) {
    if (!size) return nullptr;
    *size = 0;
    if (filename.empty() || !mode) return nullptr;
    const std::string path = fullPathForFilename(filename);
    // Plain reading modes go through the regular-file check. Modes that write or update, such as
    // "w" or "r+", would be refused there, so they go to fopen directly and take its effects,
    // including the truncation by "w".
    FILE* fp = mode[0] == 'r' && !std::strchr(mode, '+') ? openRegularFile(path, mode) : fopen(path.c_str(), mode);
    if (!fp) return nullptr;

    const long length = fileLengthFromStart(fp);
    if (length < 0) {
        fclose(fp);
        return nullptr;
    }
    // One spare byte, so that an empty file still gives a block that is not null.
    auto* buffer = static_cast<unsigned char*>(malloc(static_cast<size_t>(length) + 1));
    if (!buffer) {
        fclose(fp);
        return nullptr;
    }
    const size_t read = length > 0 ? fread(buffer, 1, static_cast<size_t>(length), fp) : 0;
    const bool failed = ferror(fp) != 0;
    fclose(fp);
    // Here just a stream error is a failure. A zero-length file returns a non-null block with size
    // 0, which is how a caller tells it from an unreadable one.
    if (failed) {
        free(buffer);
        return nullptr;
    }
    *size = static_cast<ssize_t>(read);
    return buffer;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) {
    if (!size) return nullptr;
    *size = 0;
    if (zipFilePath.empty()) return nullptr;
    unzFile zip = unzOpen(zipFilePath.c_str());
    if (!zip) return nullptr;

    unsigned char* buffer = nullptr;
    char memberName[260];
    unz_file_info info;
    if (unzLocateFile(zip, filename.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, memberName, sizeof(memberName), nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        // The declared size comes from the archive: trust it only when the bytes match it.
        const size_t declared = static_cast<size_t>(info.uncompressed_size);
        // A member stating more than an inflate may make is refused before it is allocated.
        const bool allowed = declared <= ZipUtils::getMaxInflateSize();
        if (!allowed)
            logWarning("FileUtils: %s in %s states %zu bytes, more than %zu (GE_MAX_INFLATE_SIZE); refused",
                       filename.c_str(), zipFilePath.c_str(), declared, ZipUtils::getMaxInflateSize());
        // The extra byte keeps a zero-length member from asking malloc for 0 bytes, which may
        // yield null and look like a failure.
        buffer = allowed ? static_cast<unsigned char*>(malloc(declared + 1)) : nullptr;
        bool ok = buffer != nullptr;
        size_t total = 0;
        // One call asks for at most 0x40000000 bytes (1 GiB), so the count fits the unsigned
        // parameter and the int result. A call may return less than asked, hence the loop; with
        // 100 bytes declared and reads of 60 and 40, total goes 0, 60, 100 and the loop ends. A
        // result of 0 or below leaves total short, and the comparison after the loop turns that
        // into a failure.
        while (ok && total < declared) {
            const size_t chunk = declared - total > 0x40000000u ? 0x40000000u : declared - total;
            int n = unzReadCurrentFile(zip, buffer + total, static_cast<unsigned>(chunk));
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
        if (ok && total != declared) ok = false;
        // Closing checks the CRC of a member that was read to its end.
        if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
        if (ok) {
            *size = static_cast<ssize_t>(declared);
        } else {
            // Also reached when the member was refused or malloc failed; the buffer is null then
            // and free ignores it.
            free(buffer);
            buffer = nullptr;
        }
    }
    unzClose(zip);
    return buffer;
}

// [SECTION] Name resolution

std::string FileUtils::newFilenameLocked(const std::string& filename) const {
    // Runs under a lock the caller already holds, shared or exclusive, so that a lookup can use it
    // without locking mutex_ twice.
    auto it = lookupDictionary_.find(filename);
    return it == lookupDictionary_.end() ? filename : it->second.asString();
}

std::string FileUtils::getNewFilename(const std::string& filename) const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return newFilenameLocked(filename);
}

// The resolution directory goes between the name's own folders and the file. With search path
// "/res/", name "ui/a.png" and resolution "hd/", the directory tried is "/res/ui/hd/" and the file
// is "a.png". fullPathForFilename calls this with mutex_ held shared, so an override must not lock
// it again.
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
    std::string file = filename;
    std::string filePath;
    size_t pos = filename.find_last_of('/');
    if (pos != std::string::npos) {
        filePath = filename.substr(0, pos + 1);
        file = filename.substr(pos + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + filePath + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
    std::string path = directory;
    // An empty directory gets no slash; adding one would turn a relative name into a path from the
    // filesystem root.
    if (!path.empty() && path.back() != '/') path += '/';
    path += filename;
    return isFileExistInternal(path) ? path : std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    // An absolute name skips the dictionary, the cache and any existence check, so getting a path
    // back does not prove that the file is there.
    if (isAbsolutePath(filename)) return filename;

    std::string found;
    unsigned long long generation;
    {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        auto cached = fullPathCache_.find(filename);
        if (cached != fullPathCache_.end()) return cached->second;
        // getNewFilename would lock mutex_ again on this thread, which a shared_mutex does not
        // allow, so the Locked form is used.
        const std::string newName = newFilenameLocked(filename);
        // The search path is the outer loop, so its order outweighs the resolution's. With paths
        // "/a/", "/b/" and resolutions "hd/", "", the name x.png is tried as /a/hd/x.png,
        // /a/x.png, /b/hd/x.png, /b/x.png.
        for (const auto& searchPath : searchPathList_) {
            for (const auto& resolution : resolutionOrder_) {
                found = getPathForFilename(newName, resolution, searchPath);
                if (!found.empty()) break;
            }
            if (!found.empty()) break;
        }
        // Read under the same shared lock as the lists, so the number matches the state the answer
        // was computed from.
        generation = cacheGeneration_;
    }
    // A miss is not cached, so a file created later is found by the next lookup.
    if (found.empty()) return filename;
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // The lock was released in between and the cache may have been cleared meanwhile. If the
    // generation was 4 during the search and is 5 now, the answer is returned but not stored. If
    // another thread stored the same name first, emplace keeps that entry.
    if (generation == cacheGeneration_) fullPathCache_.emplace(filename, found);
    return found;
}

std::string FileUtils::getFullPathIfFound(const std::string& filename) const {
    if (isAbsolutePath(filename)) return filename;
    std::string path = fullPathForFilename(filename);
    // fullPathForFilename reports a miss by returning the name unchanged, so equality is read as
    // not found.
    return path == filename ? std::string() : path;
}

// Joins text without checking that the file exists: "a.png" beside "ui/menu.plist" gives
// "ui/a.png", after the dictionary has had its chance to replace "a.png". The slash is kept with
// the folder, and a relative file without one gives the bare name.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    size_t pos = relativeFile.rfind('/');
    std::string dir = pos == std::string::npos ? std::string() : relativeFile.substr(0, pos + 1);
    return dir + getNewFilename(filename);
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
    // The copy is made before locking, so lookups on other threads wait just for the swap.
    ValueMap copy(filenameLookupDict);
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // Cached paths were computed through the old dictionary and could contradict the new one.
    clearCacheLocked();
    if (&filenameLookupDict != &lookupDictionary_) lookupDictionary_ = std::move(copy);
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    // The type is checked before the value is used as a map. A missing or wrong metadata block, or
    // a version other than 1, leaves the present dictionary in force.
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    auto names = dict.find("filenames");
    if (names != dict.end() && names->second.getType() == Value::Type::MAP) {
        setFilenameLookupDictionary(names->second.asValueMap());
    } else {
        // A file with the accepted version but no map of names still counts as loaded: it empties
        // the dictionary.
        setFilenameLookupDictionary(ValueMap());
    }
}

// [SECTION] Search paths and resolution directories

std::string FileUtils::normalizedSearchPath(const std::string& path) const {
    // Reads defaultRootPath, so callers hold mutex_. With root "/res/", "ui" becomes "/res/ui/",
    // "/data" becomes "/data/", and "" becomes the root itself. The closing slash matters because
    // lookups append folders and file names directly.
    std::string prefixed = isAbsolutePath(path) ? path : defaultRootPath + path;
    if (!prefixed.empty() && prefixed.back() != '/') prefixed += '/';
    return prefixed;
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
    std::vector<std::string> list;
    bool hasEmpty = false;
    for (const auto& entry : searchResolutionsOrder) {
        std::string dir = entry;
        if (dir.empty()) hasEmpty = true;
        if (!dir.empty() && dir.back() != '/') dir += '/';
        list.push_back(dir);
    }
    // Without an empty entry, files lying directly in a search path would not be found. It is
    // appended last, so {"hd"} becomes {"hd/", ""} and the plain folder serves as the fallback; a
    // caller that places "" itself decides its rank.
    if (!hasEmpty) list.push_back("");
    std::unique_lock<std::shared_mutex> lock(mutex_);
    clearCacheLocked();
    resolutionOrder_ = std::move(list);
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
    std::string dir = order;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The cache is left alone here, so names already in it keep their path until something clears
    // it. Duplicates are not filtered out.
    std::unique_lock<std::shared_mutex> lock(mutex_);
    if (front) {
        resolutionOrder_.insert(resolutionOrder_.begin(), dir);
    } else {
        resolutionOrder_.push_back(dir);
    }
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const { return resolutionOrder_; }

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    // Locked before the list is built, unlike in setSearchResolutionsOrder, because normalising
    // the entries reads defaultRootPath.
    std::unique_lock<std::shared_mutex> lock(mutex_);
    std::vector<std::string> list;
    bool hasDefaultRoot = false;
    for (const auto& entry : searchPaths) {
        std::string path = normalizedSearchPath(entry);
        // Compared after normalising, so a caller can rank the root by passing "". With root
        // "/res/", {"", "ui"} becomes {"/res/", "/res/ui/"} and nothing is appended; {"ui"} alone
        // gets "/res/" added at the end.
        if (path == defaultRootPath) hasDefaultRoot = true;
        list.push_back(path);
    }
    if (!hasDefaultRoot) list.push_back(defaultRootPath);
    clearCacheLocked();
    searchPathList_ = std::move(list);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    std::string prefixed = normalizedSearchPath(path);
    if (front) {
        searchPathList_.insert(searchPathList_.begin(), prefixed);
    } else {
        searchPathList_.push_back(prefixed);
    }
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return searchPathList_; }

std::vector<std::string> FileUtils::copySearchPaths() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return searchPathList_;
}

std::vector<std::string> FileUtils::copySearchResolutionsOrder() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return resolutionOrder_;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::string root = path;
    if (!root.empty() && root.back() != '/') root += '/';
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // Must run before defaultRootPath changes, since it looks for the old value. The root is
    // replaced in place and keeps its rank. Paths built from it earlier are not rewritten: moving
    // from "/res/" to "/data/" turns {"/res/ui/", "/res/"} into {"/res/ui/", "/data/"}.
    for (auto& entry : searchPathList_) {
        if (entry == defaultRootPath) entry = root;
    }
    defaultRootPath = root;
    clearCacheLocked();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    return defaultRootPath;
}

void FileUtils::setPopupNotify(bool notify) { fileUtilsPopupNotify = notify; }

bool FileUtils::isPopupNotify() const { return fileUtilsPopupNotify; }

// [SECTION] Property lists: bodies from the platform subclass

ValueMap FileUtils::getValueMapFromFile(const std::string&) { return ValueMap(); }

ValueMap FileUtils::getValueMapFromData(const char*, int) { return ValueMap(); }

bool FileUtils::writeToFile(const ValueMap&, const std::string&) { return false; }

ValueVector FileUtils::getValueVectorFromFile(const std::string&) { return ValueVector(); }

// [SECTION] Existence, directories and files

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

bool FileUtils::fileIsThereFor(const char* what, const std::string& filename) const {
    if (!filename.empty() && isFileExist(filename)) return true;
    logWarning("cannot load the %s \"%s\": no such file", what, filename.c_str());
    return false;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    // Absolute names go to the platform check, because the resolver would return them unchanged
    // whether or not they exist.
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !getFullPathIfFound(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
    struct stat st;
    return stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);

    std::string found;
    unsigned long long generation;
    {
        std::shared_lock<std::shared_mutex> lock(mutex_);
        auto cached = fullPathCache_.find(dirPath);
        // Directories share the cache with files, so the cached path may name a file or a folder
        // since removed; it is therefore examined again instead of being taken as a yes.
        if (cached != fullPathCache_.end()) return isDirectoryExistInternal(cached->second);
        for (const auto& searchPath : searchPathList_) {
            for (const auto& resolution : resolutionOrder_) {
                std::string candidate = searchPath + dirPath + resolution;
                if (isDirectoryExistInternal(candidate)) {
                    found = candidate;
                    break;
                }
            }
            if (!found.empty()) break;
        }
        generation = cacheGeneration_;
    }
    if (found.empty()) return false;
    std::unique_lock<std::shared_mutex> lock(mutex_);
    // The same guard as in fullPathForFilename: the path is stored just when no clearing happened
    // since the search.
    if (generation == cacheGeneration_) fullPathCache_.emplace(dirPath, found);
    return true;
}

bool FileUtils::createDirectory(const std::string& dirPath) {
    if (isDirectoryExist(dirPath)) return true;

    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < dirPath.size(); ++i) {
        if (dirPath[i] == '/' || dirPath[i] == '\\') {
            // Parts keep their separator so they can be joined again as they are: "a/b/c" splits
            // into "a/", "b/", "c", and the loop below visits "a/", "a/b/", "a/b/c". An absolute
            // path starts with the part "/".
            parts.push_back(dirPath.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < dirPath.size()) parts.push_back(dirPath.substr(start));
    if (parts.empty()) return false;

    std::string prefix;
    for (const auto& part : parts) {
        prefix += part;
        DIR* dir = opendir(prefix.c_str());
        if (dir) {
            closedir(dir);
            continue;
        }
        // EEXIST is accepted because another thread or process may create the folder between
        // opendir and mkdir. On any other error the levels already made are left in place. The
        // process umask narrows mode 0777.
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& dirPath) {
    if (dirPath.empty() || dirPath.back() != '/') return false;
    // FTW_DEPTH visits a folder's contents before the folder, which remove needs since it fails on
    // a non-empty one. FTW_PHYS hands over a symbolic link itself, so its target survives. The 64
    // bounds how many directories nftw holds open at once.
    return nftw(dirPath.c_str(), fileUtilsRemoveEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) { return remove(filepath.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) {
    const std::string from = path + oldname;
    const std::string to = path + name;
    return rename(from.c_str(), to.c_str()) == 0;
}

long long FileUtils::getFileSize(const std::string& filepath) {
    std::string path = filepath;
    if (!isAbsolutePath(path)) {
        path = getFullPathIfFound(path);
        if (path.empty()) return 0;
    }
    struct stat st;
    // A relative name can reach this too: its path may come from the cache after the file has
    // gone, and the result is then -1 rather than 0.
    if (stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

std::string canonicalFilePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    // weakly_canonical follows links in the part of the path that exists and normalises the rest
    // as text. The overload with an error code reports failure without throwing, and the textual
    // form is the fallback.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (!error) return canonical.string();
    return std::filesystem::path(path).lexically_normal().string();
}

std::string fileCacheKey(const std::string& path) {
    bool plain = true;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const size_t length = end - start;
        // An empty component counts as a doubled slash just in the middle of a path. In "D//a.png"
        // the component at index 2 is empty and marks it; the leading slash of "/D" (start 0) and
        // the trailing one of "D/" (end at size) do not.
        const bool doubled = length == 0 && start > 0 && end < path.size();
        // Dropping ".." in the text would be wrong after a link: if "D/l" points to "/x/y", then
        // "D/l/../a" is "/x/a", not "D/a". The filesystem has to decide, so the scan stops here.
        if (length == 2 && path.compare(start, 2, "..") == 0) return canonicalFilePath(path);
        if (doubled || (length == 1 && path[start] == '.')) plain = false;
        start = end + 1;
    }
    // A link to a file is that file: one lstat tells.
    struct stat st;
    // lstat looks at the last component itself without following it. A link in a folder further up
    // is not noticed here and stays in the key as spelled.
    if (!path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return canonicalFilePath(path);
    if (plain) return path;
    return std::filesystem::path(path).lexically_normal().string();
}

} // namespace ge
