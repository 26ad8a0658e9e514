// ge::FileUtils: resource name resolution through the lookup dictionary, search paths and
// resolution directories (with a cache), whole-file and zip-member reads, directory and file
// operations. The search state is guarded by a reader-writer lock, so worker threads may
// resolve names while the main thread changes the search paths.
#pragma once

#include <cstdio>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"

namespace ge {

class FileUtils {
public:
    // The single instance of the platform subclass, made and initialised on first use; null
    // when its init fails (the next call tries again).
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    virtual void purgeCachedEntries();
    // (name, full path) pairs of the resolution cache, in the cache's own order.
    std::vector<std::pair<std::string, std::string>> copyFullPathCache() const;

    // Whole file as text, cut at its first NUL byte; "" on failure.
    virtual std::string getStringFromFile(const std::string& filename);
    // Whole file as bytes; an empty Data on failure.
    virtual Data getDataFromFile(const std::string& filename);
    // Whole file as a malloc block the caller frees; null (size 0) when it cannot be read.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One member of a zip archive (archive path used as given, member names case-sensitive) as a
    // malloc block the caller frees; null with size 0 when anything fails.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // Full path of a resource name; the name unchanged when nothing is found.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // The same under the script API's shorter name.
    void loadFilenameLookup(const std::string& filename) { loadFilenameLookupDictionaryFromFile(filename); }
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    // By reference, for the main thread; other threads use copySearchResolutionsOrder.
    virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    // Keeps the cache: names resolved before keep their old answer until purgeCachedEntries.
    void addSearchPath(const std::string& path, bool front = false);
    // By reference, for the main thread; other threads use copySearchPaths.
    virtual const std::vector<std::string>& getSearchPaths() const;
    std::vector<std::string> copySearchPaths() const;
    std::vector<std::string> copySearchResolutionsOrder() const;
    // Replaces the root that relative search paths are prefixed with (ends with "/").
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // A directory path ending with "/".
    virtual std::string getWritablePath() const = 0;

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // Property lists; the bodies come from the platform subclass.
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    virtual bool isFileExist(const std::string& filename) const;
    // Whether the file a reader is asked for is there; when it is not, one warning says so,
    // "cannot load the <what> \"<name>\": no such file", as for pictures and sheets.
    bool fileIsThereFor(const char* what, const std::string& filename) const;
    virtual bool isAbsolutePath(const std::string& path) const;
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    virtual bool createDirectory(const std::string& dirPath);
    // Only a path ending with "/"; removes the tree without following symbolic links.
    virtual bool removeDirectory(const std::string& dirPath);
    virtual bool removeFile(const std::string& filepath);
    // rename of path + oldname to path + name (no separator is inserted); replaces the target.
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name);
    // Size in bytes; 0 for a relative name found nowhere, -1 when stat fails.
    virtual long long getFileSize(const std::string& filepath);

    virtual bool init();
    // The lookup dictionary's substitute for the name, else the name.
    virtual std::string getNewFilename(const std::string& filename) const;
    // An absolute name unchanged; otherwise the resolved path, or "" when nothing was found.
    virtual std::string getFullPathIfFound(const std::string& filename) const;

protected:
    FileUtils();

    virtual bool isFileExistInternal(const std::string& filename) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;

    // Set by the platform's getInstance; made under instanceMutex so that a worker's first call
    // cannot race the main thread's.
    static std::atomic<FileUtils*> s_sharedFileUtils;
    static std::mutex& instanceMutex();

    std::string defaultRootPath;

private:
    std::string normalizedSearchPath(const std::string& path) const;
    std::string newFilenameLocked(const std::string& filename) const;
    void clearCacheLocked();
    Data readWholeFile(const std::string& filename, bool text);

    ValueMap lookupDictionary_;
    std::vector<std::string> resolutionOrder_;
    std::vector<std::string> searchPathList_;
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
    // Bumped whenever the cache is emptied, so that a lookup that started before does not
    // store an answer computed from the old lists.
    mutable unsigned long long cacheGeneration_ = 0;
    mutable std::shared_mutex mutex_;
};

// One spelling per file: "." and ".." and repeated slashes resolved and links followed, so that
// "D/self", "D//self" and "D/./self" compare equal; the lexically normal form for a path that
// names nothing yet. For telling whether a file is already being read.
std::string canonicalFilePath(const std::string& path);

// The key under which a cache remembers a file: every spelling of one path ("D/a.png",
// "D/./a.png", "D//a.png") and a link named as the file give one key. A plain path is its own
// key at the cost of one lstat; "." and doubled slashes are resolved in the text, and a path
// with ".." or naming a link goes through canonicalFilePath, since a link decides where it leads.
std::string fileCacheKey(const std::string& path);

// Opens a file to read (mode "r", "rb", "rt"), only if it is a regular file: a pipe, a device
// or a folder under a resource's name is refused with a line, without blocking on it. Null when
// it cannot be opened or is refused.
FILE* openRegularFile(const std::string& path, const char* mode);
// The path names a regular file (links followed), for readers that open it by name themselves;
// anything else is said once, as openRegularFile does.
bool isRegularFileToRead(const std::string& path);

} // namespace ge
