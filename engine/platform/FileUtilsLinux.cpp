// ge::FileUtilsLinux: plain C file calls under a resource root; XML property lists.
#include "platform/FileUtilsLinux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "base/LoadBudget.h"
#include "base/Log.h"
#include "platform/PropertyList.h"
#include "platform/host/Device.h"

namespace ge {

namespace {

// Finds files under a resource root, reads property lists from them and writes property lists to
// disk by way of a temporary file. One shared instance is created on demand and takes its resource
// root from the environment or the executable's place. The writable folder is settled later, at
// its first use, under its own mutex. Folder paths are kept with a trailing slash so that file
// names can simply be appended.
std::string fileUtilsLinuxWithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// $GE_RESOURCE_ROOT (a relative one taken from the current folder), else the folder of the
// running executable followed by "Resources/", or "" when unknown.
std::string fileUtilsLinuxBundlePath() {
    if (const char* env = getenv("GE_RESOURCE_ROOT")) {
        // An absolute value is taken as it is. An empty one, or a relative one while the current
        // folder cannot be read, falls through to the executable's folder.
        if (*env == '/') return fileUtilsLinuxWithSlash(env);
        char cwd[4096];
        if (*env && getcwd(cwd, sizeof cwd)) return fileUtilsLinuxWithSlash(cwd) + fileUtilsLinuxWithSlash(env);
    }
    char buf[4096];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return std::string();
    buf[n] = '\0';
    std::string exe(buf);
    size_t pos = exe.rfind('/');
    // The slash is kept by the + 1: "/opt/app/bin" gives "/opt/app/Resources/".
    return pos == std::string::npos ? std::string() : exe.substr(0, pos + 1) + "Resources/";
}

// Loops because write may take only part of the text, and starts again after an interrupting
// signal. A write of 0 bytes counts as failure, possibly with errno unset.
bool fileUtilsLinuxWriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// False when the file yields no data or does not parse. The name is resolved first, so that the
// read and the load scope both use the full path.
bool fileUtilsLinuxParseFile(FileUtils* utils, const std::string& filename, Value& root) {
    const std::string path = utils->fullPathForFilename(filename);
    Data data = utils->getDataFromFile(path);
    if (data.isNull()) return false;
    // A list read by itself is a load of its own; one a larger load names joins that load.
    LoadBudget::Scope load(path);
    return PropertyList::parse(reinterpret_cast<const char*>(data.getBytes()),
                               static_cast<size_t>(data.getSize()), root);
}

} // namespace

FileUtils* FileUtils::getInstance() {
    // The common path takes no lock. The acquire pairs with the release store below, so a thread
    // that sees the pointer also sees the finished object.
    if (FileUtils* existing = s_sharedFileUtils.load(std::memory_order_acquire)) return existing;
    std::lock_guard<std::mutex> lock(instanceMutex());
    // Checked again under the lock, since another thread may have created the instance while this
    // one waited.
    if (!s_sharedFileUtils.load(std::memory_order_relaxed)) {
        FileUtilsLinux* utils = new (std::nothrow) FileUtilsLinux();
        if (utils && !utils->init()) {
            delete utils;
            utils = nullptr;
        }
        // Published only after init has succeeded. After a failure null is stored, so the caller
        // gets null and the next call tries again.
        s_sharedFileUtils.store(utils, std::memory_order_release);
    }
    return s_sharedFileUtils.load(std::memory_order_relaxed);
}

// The environment is read once here; later changes to GE_RESOURCE_ROOT do not move the root.
FileUtilsLinux::FileUtilsLinux() : bundlePath_(fileUtilsLinuxBundlePath()) { defaultRootPath = bundlePath_; }

FileUtilsLinux::~FileUtilsLinux() = default;

// The path is chosen once and then kept, while creating the folder is tried on each call until it
// works. The path is returned even when the creation failed. The lock covers both steps.
std::string FileUtilsLinux::getWritablePath() const {
    std::lock_guard<std::mutex> lock(writableMutex_);
    if (writablePath_.empty()) {
        const char* env = getenv("GE_WRITABLE_PATH");
        if (env && *env) {
            writablePath_ = fileUtilsLinuxWithSlash(env);
        } else {
            // The host's per-install folder: its documents_dir setting, else under XDG_DATA_HOME.
            std::string documents = host::documentsDirectory();
            if (documents.empty()) {
                // A private folder for this run only, rather than a guessable shared one.
                char tmpl[] = "/tmp/plaza-documents-XXXXXX";
                const char* made = mkdtemp(tmpl);
                documents = made ? made : "/tmp";
                logWarning("FileUtils: no documents folder; using %s for this run", documents.c_str());
            }
            writablePath_ = fileUtilsLinuxWithSlash(documents);
        }
    }
    if (!writableCreated_) {
        // The trailing slash is removed for the call: "/data/app/" is passed as "/data/app".
        writableCreated_ = host::makeDirectories(writablePath_.substr(0, writablePath_.size() - 1));
        if (!writableCreated_) logError("FileUtils: cannot create the writable folder %s", writablePath_.c_str());
    }
    return writablePath_;
}

// Nothing is created here; the cleared flag makes the next getWritablePath do it. An empty path
// brings back the default choice.
void FileUtilsLinux::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(writableMutex_);
    writablePath_ = fileUtilsLinuxWithSlash(path);
    writableCreated_ = false;
}

// Relative paths are looked up under the resource root. Anything stat can see counts, folders
// included.
bool FileUtilsLinux::isFileExistInternal(const std::string& path) const {
    if (path.empty()) return false;
    const std::string full = path[0] == '/' ? path : bundlePath_ + path;
    struct stat st;
    return stat(full.c_str(), &st) == 0;
}

// Gives the joined path only when something exists there, else an empty string. "fonts" and
// "a.ttf" become the resource root followed by "fonts/a.ttf".
std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    std::string path;
    if (isAbsolutePath(directory)) {
        path = directory + filename;
    } else {
        path = bundlePath_ + directory;
        if (!directory.empty() && directory.back() != '/') path += '/';
        path += filename;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? path : std::string();
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    Value root;
    // A list that cannot be read or parsed, or whose root is another type, gives an empty map, so
    // callers cannot tell it from a list that is really empty.
    if (!fileUtilsLinuxParseFile(this, filename, root) || root.getType() != Value::Type::MAP) return ValueMap();
    return std::move(root.asValueMap());
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize) {
    Value root;
    // Tested before the cast, which would turn a negative size into a huge one.
    if (!filedata || filesize <= 0) return ValueMap();
    if (!PropertyList::parse(filedata, static_cast<size_t>(filesize), root) || root.getType() != Value::Type::MAP) {
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    Value root;
    if (!fileUtilsLinuxParseFile(this, filename, root) || root.getType() != Value::Type::VECTOR) {
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

// Readers of fullPath see either the old contents or the complete new ones: the text goes to a
// temporary file, is flushed, and only then renamed over the target. On failure the former file
// stays and errno tells the cause.
bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath) {
    if (fullPath.empty()) return false;
    const std::string text = PropertyList::toXml(dict);
    // Placed in the target's own folder, because rename cannot cross file systems. mkstemp
    // replaces the X characters in this string, which the later rename and unlink use.
    std::string tmp = fullPath + ".tmpXXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        // Saved first, since logging may change errno.
        const int cause = errno;
        logWarning("FileUtils: cannot write %s: %s", fullPath.c_str(), strerror(cause));
        errno = cause;  // for the caller, who may tell a full storage
        return false;
    }
    // The first failing step's errno is the cause; later clean-up calls may overwrite errno.
    int cause = 0;
    // A failed write skips the fsync. EIO stands in when no errno was set, so that cause cannot
    // stay 0 after a failure.
    if (!fileUtilsLinuxWriteAll(fd, text) || fsync(fd) != 0) cause = errno ? errno : EIO;
    // The descriptor is closed on every path, but a close error counts only when nothing failed
    // before it.
    if (close(fd) != 0 && cause == 0) cause = errno;
    if (cause == 0 && rename(tmp.c_str(), fullPath.c_str()) != 0) cause = errno;
    if (cause != 0) {
        logWarning("FileUtils: cannot write %s: %s", fullPath.c_str(), strerror(cause));
        unlink(tmp.c_str());
        errno = cause;  // for the caller, who may tell a full storage
        return false;
    }
    // Make the rename itself durable.
    size_t slash = fullPath.rfind('/');
    // The slash is kept so that a file directly under the root gives "/" and not an empty name.
    std::string dir = slash == std::string::npos ? std::string(".") : fullPath.substr(0, slash + 1);
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    // Failures here are ignored, as the new file is already in place under its name.
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

} // namespace ge
