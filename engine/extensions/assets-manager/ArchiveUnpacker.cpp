// Unpacking an update archive into temporaries, bounded as it inflates, then putting it in place.
#include "extensions/assets-manager/ArchiveUnpacker.h"

#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/SizeLimit.h"
#include "base/ZipUtils.h"

namespace ge {
namespace extension {

namespace {

constexpr size_t kNameBuffer = 512;
constexpr size_t kChunk = 64 * 1024;
const char* const kUnpackingSuffix = ".unpacking";

SizeLimit& archiveMaxSize() {
    static SizeLimit limit("GE_MAX_ARCHIVE_SIZE", kDefaultMaxArchiveSize);
    return limit;
}

// Relative, with no ".." component (either separator counts).
bool entryStaysInside(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

class Unpacking {
public:
    Unpacking(std::string zip, std::string destination, const std::function<bool()>& stopping)
        : zip_(std::move(zip)), destination_(std::move(destination)), stopping_(stopping) {}

    ~Unpacking() {
        if (archive_) unzClose(archive_);
        // Whatever was not put in place goes.
        std::error_code ignored;
        for (const auto& written : written_) std::filesystem::remove(written.first, ignored);
    }

    bool run() {
        archive_ = unzOpen(zip_.c_str());
        if (!archive_) return refuse("it cannot be opened");
        unz_global_info global{};
        if (unzGetGlobalInfo(archive_, &global) != UNZ_OK) return refuse("its entries cannot be read");
        for (uLong i = 0; i < global.number_entry; ++i) {
            if (!entry()) return false;
            if (i + 1 < global.number_entry && unzGoToNextFile(archive_) != UNZ_OK)
                return refuse("it ends before its last entry");
        }
        std::error_code failure;
        for (auto it = written_.begin(); it != written_.end(); it = written_.erase(it)) {
            std::filesystem::rename(it->first, it->second, failure);
            if (failure) return refuse("cannot put " + it->second + " in place: " + failure.message());
        }
        return true;
    }

private:
    bool refuse(const std::string& why) {
        logWarning("unpacking %s: %s; nothing of it is kept", zip_.c_str(), why.c_str());
        return false;
    }

    bool entry() {
        char name[kNameBuffer];
        unz_file_info info{};
        if (unzGetCurrentFileInfo(archive_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return refuse("an entry name cannot be read");
        const std::string entry(name);
        if (!entryStaysInside(entry)) return refuse("the entry " + entry + " would leave its folder");
        const std::string target = destination_ + entry;
        std::error_code failure;
        if (entry.back() == '/' || entry.back() == '\\') {
            std::filesystem::create_directories(target, failure);
            return !failure || refuse("cannot make the folder " + target);
        }
        const size_t maxEntry = ZipUtils::getMaxInflateSize();
        // A stated size past a bound is refused before anything inflates; the bytes that really
        // come out are counted below whatever the header says.
        if (info.uncompressed_size > maxEntry) return tooLarge(entry, maxEntry, "GE_MAX_INFLATE_SIZE");
        const std::filesystem::path parent = std::filesystem::path(target).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, failure);
        if (failure) return refuse("cannot make the folder " + parent.string());
        if (unzOpenCurrentFile(archive_) != UNZ_OK) return refuse("the entry " + entry + " cannot be opened");
        const std::string temporary = target + kUnpackingSuffix;
        FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out) {
            unzCloseCurrentFile(archive_);
            return refuse("cannot write " + temporary);
        }
        written_.emplace_back(temporary, target);
        std::vector<char> chunk(kChunk);
        size_t entryBytes = 0;
        int read = 0;
        std::string why;
        while ((read = unzReadCurrentFile(archive_, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
            entryBytes += static_cast<size_t>(read);
            total_ += static_cast<size_t>(read);
            if (entryBytes > maxEntry) {
                why = "GE_MAX_INFLATE_SIZE";
                break;
            }
            if (total_ > getMaxArchiveSize()) {
                why = "GE_MAX_ARCHIVE_SIZE";
                break;
            }
            if (stopping_ && stopping_()) {
                why = "stopped";
                break;
            }
            if (std::fwrite(chunk.data(), 1, static_cast<size_t>(read), out) != static_cast<size_t>(read)) {
                why = "write";
                break;
            }
        }
        const bool closed = std::fclose(out) == 0;
        // The check code of the entry is verified when it is closed.
        const bool intact = unzCloseCurrentFile(archive_) == UNZ_OK;
        if (why == "GE_MAX_INFLATE_SIZE") return tooLarge(entry, maxEntry, why.c_str());
        if (why == "GE_MAX_ARCHIVE_SIZE") return tooLarge(entry, getMaxArchiveSize(), why.c_str());
        if (why == "stopped") return refuse("the unpacking was stopped");
        if (!why.empty() || !closed) return refuse("cannot write " + temporary);
        if (read < 0 || !intact) return refuse("the entry " + entry + " is damaged");
        return true;
    }

    bool tooLarge(const std::string& entry, size_t bound, const char* setting) {
        return refuse("the entry " + entry + " takes it past " + std::to_string(bound) + " bytes (" + setting + ")");
    }

    std::string zip_;
    std::string destination_;
    const std::function<bool()>& stopping_;
    unzFile archive_ = nullptr;
    size_t total_ = 0;
    std::vector<std::pair<std::string, std::string>> written_;  // temporary file, its target
};

} // namespace

size_t getMaxArchiveSize() { return archiveMaxSize().get(); }
void setMaxArchiveSize(size_t bytes) { archiveMaxSize().set(bytes); }

bool unpackArchive(const std::string& zip, const std::string& destination, const std::function<bool()>& stopping) {
    return Unpacking(zip, destination, stopping).run();
}

} // namespace extension
} // namespace ge
