// ge::FileUtilsLinux: the file utilities on Linux: resources under one root folder, the
// writable folder from a setting, property lists as XML files. Any thread, as FileUtils.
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
    bool isFileExistInternal(const std::string& path) const override;

private:
    friend class FileUtils;
    FileUtilsLinux();

    mutable std::mutex writableMutex_;
    mutable std::string writablePath_;
    mutable bool writableCreated_ = false;
};

} // namespace ge
