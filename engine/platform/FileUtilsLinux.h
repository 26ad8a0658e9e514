// ge::FileUtilsLinux: the file utilities on Linux: resources under one root folder (the
// program's bundle), the writable folder from a setting, property lists read in every form and
// written as XML files. Any thread, as FileUtils.
#pragma once

#include <mutex>
#include <string>

#include "base/FileUtils.h"

namespace ge {

class FileUtilsLinux : public FileUtils {
public:
    ~FileUtilsLinux() override;

    // The folder from setWritablePath, else $GE_WRITABLE_PATH, else the host's documents folder
    // (its documents_dir setting, else $XDG_DATA_HOME/plaza/Documents); ends with "/" and is
    // created (owner only) on first use.
    std::string getWritablePath() const override;
    void setWritablePath(const std::string& path);

    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    // Writes an XML property list to a temporary file beside the target and renames it over the
    // target, so that a reader (or a crash) never sees half a file. The real result.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

protected:
    // A relative path is looked up in the bundle folder.
    bool isFileExistInternal(const std::string& path) const override;
    // An absolute directory is joined to the name as it stands (search paths end with "/"); a
    // relative one is looked up in the bundle folder. The full path when it exists, else "".
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;

private:
    friend class FileUtils;
    FileUtilsLinux();

    // The folder of the resources shipped with the program, taken at construction (absolute,
    // ends with "/"); the default root starts as the same folder.
    std::string bundlePath_;

    mutable std::mutex writableMutex_;
    mutable std::string writablePath_;
    mutable bool writableCreated_ = false;
};

} // namespace ge
