// Unpacking an update archive into temporaries, bounded as it inflates, then putting it in place.
#include "extensions/assets-manager/ArchiveUnpacker.h"

#include <unzip.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/SizeLimit.h"
#include "base/ZipUtils.h"

namespace ge {
namespace extension {

namespace {

// Room for a name of up to 511 bytes and its terminator; entry() refuses longer names rather than
// work with a cut one.
constexpr size_t kNameBuffer = 512;
constexpr size_t kChunk = 64 * 1024;
// Entries inflate into this folder of the destination and are moved out only once all are in.
const char* const kStagingFolder = ".unpacking/";
// Appended to the whole name, so the old file waits beside its place: "a/b.png" becomes
// "a/b.png.replaced".
const char* const kReplacedSuffix = ".replaced";

// Built on the first call, so no order of static initialisation across source files matters.
SizeLimit& archiveMaxSize() {
    static SizeLimit limit("GE_MAX_ARCHIVE_SIZE", kDefaultMaxArchiveSize);
    return limit;
}

// Relative, with no ".." component (either separator counts).
bool entryStaysInside(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    // Components are compared whole: "a/../b" gives "a", then ".." at positions 2 to 4 and is
    // refused, while "a..b" passes. With <= the part after a trailing separator is looked at too,
    // and start then becomes size + 1, which ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// One unpacking, run once. Each entry is checked by name and inflated into the staging folder,
// then putInPlace() moves the files out. Any step can end it by returning refuse(), and the
// destructor does the cleaning up.
class Unpacking {
public:
    // The destination is joined to names by plain concatenation, so it must end with a separator.
    // The stopping callback is kept by reference and has to outlive this object.
    Unpacking(std::string zip, std::string destination, const std::function<bool()>& stopping)
        : zip_(std::move(zip)), destination_(std::move(destination)), stopping_(stopping) {}

    // Runs after success as well, when the staging folder holds no more than emptied folders. The
    // folder is left alone if no file entry got as far as being staged.
    ~Unpacking() {
        if (archive_) unzClose(archive_);
        // Whatever was not put in place goes.
        std::error_code ignored;
        if (staged_) std::filesystem::remove_all(destination_ + kStagingFolder, ignored);
    }

    bool run() {
        archive_ = unzOpen(zip_.c_str());
        if (!archive_) return refuse("it cannot be opened");
        unz_global_info global{};
        if (unzGetGlobalInfo(archive_, &global) != UNZ_OK) return refuse("its entries cannot be read");
        // Opening the archive already selects its first entry, so the step forward comes after
        // each entry but the last: three entries take two steps. An archive without entries
        // succeeds and moves nothing.
        for (uLong i = 0; i < global.number_entry; ++i) {
            if (!entry()) return false;
            if (i + 1 < global.number_entry && unzGoToNextFile(archive_) != UNZ_OK)
                return refuse("it ends before its last entry");
        }
        return putInPlace();
    }

private:
    // Nothing changes in the destination until every entry can go where it names: no file where
    // a folder goes or the reverse. Files it replaces are set aside first and come back if a move
    // fails, so a refusal leaves the old files.
    bool putInPlace() {
        const std::set<std::string>& neededFolders = impliedFolders_;
        std::error_code failure;
        for (const std::string& folder : neededFolders) {
            const std::filesystem::path target = destination_ + folder;
            if (std::filesystem::exists(target, failure) && !std::filesystem::is_directory(target, failure))
                return refuse("the folder " + target.string() + " would replace a file");
        }
        for (const std::string& file : files_)
            if (std::filesystem::is_directory(destination_ + file, failure))
                return refuse("the file " + destination_ + file + " would replace a folder");
        for (const std::string& folder : neededFolders) {
            std::filesystem::create_directories(destination_ + folder, failure);
            if (failure) return refuse("cannot make the folder " + destination_ + folder);
        }
        // A name is listed only once its rename has succeeded, so undo() reverts exactly what
        // happened. If "a" and "b" both replace files and moving the new "b" fails, moved holds
        // "a" and setAside holds "a" and "b".
        std::vector<std::string> moved, setAside;
        for (const std::string& file : files_) {
            const std::string target = destination_ + file;
            if (std::filesystem::exists(target, failure)) {
                std::filesystem::rename(target, target + kReplacedSuffix, failure);
                if (failure) return undo(moved, setAside, "cannot put " + target + " in place: " + failure.message());
                setAside.push_back(file);
            }
            std::filesystem::rename(destination_ + kStagingFolder + file, target, failure);
            if (failure) return undo(moved, setAside, "cannot put " + target + " in place: " + failure.message());
            moved.push_back(file);
        }
        // The old files are given up only here, when no move can fail any more. A leftover that
        // cannot be deleted does not turn the result into a failure.
        std::error_code ignored;
        for (const std::string& file : setAside) std::filesystem::remove(destination_ + file + kReplacedSuffix, ignored);
        return true;
    }

    bool undo(const std::vector<std::string>& moved, const std::vector<std::string>& setAside, const std::string& why) {
        std::error_code ignored;
        // New files go first, which frees their names for the old ones coming back. Errors are
        // ignored so that one failure does not keep the remaining files from being restored.
        for (const std::string& file : moved) std::filesystem::remove(destination_ + file, ignored);
        for (const std::string& file : setAside)
            std::filesystem::rename(destination_ + file + kReplacedSuffix, destination_ + file, ignored);
        return refuse(why);
    }

    // Always false, so a caller can log and fail in one return statement.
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
        std::string entry(name);
        if (!entryStaysInside(entry)) return refuse("the entry " + entry + " would leave its folder");
        for (char& c : entry)
            if (c == '\\') c = '/';
        const bool folder = entry.back() == '/';
        while (!entry.empty() && entry.back() == '/') entry.pop_back();
        if (entry.empty()) return true;
        // The first test catches the staging folder's own name, the second anything below it; a
        // name such as ".unpacking2/x" passes both.
        if (entry + "/" == kStagingFolder || entry.rfind(kStagingFolder, 0) == 0)
            return refuse("the entry " + entry + " names the unpacking's own folder");
        // One name, one entry: which of two would win is nowhere said.
        if (files_.count(entry) || folders_.count(entry)) return refuse("it names " + entry + " twice");
        // Catches a file "a" listed after "a/b"; the loop below catches the opposite order. A
        // folder entry "a/" after "a/b" is fine, which is why folders_ holds only the folders
        // listed outright.
        if (!folder && impliedFolders_.count(entry)) return refuse("it names " + entry + " both as a file and as a folder");
        // Walks up the name: "a/b/c.txt" records "a/b", then "a", and stops at the empty parent of
        // a relative path.
        for (std::filesystem::path p = std::filesystem::path(entry).parent_path(); !p.empty(); p = p.parent_path()) {
            if (files_.count(p.generic_string()))
                return refuse("it names " + p.generic_string() + " both as a file and as a folder");
            impliedFolders_.insert(p.generic_string());
        }
        if (folder) {
            folders_.insert(entry);
            impliedFolders_.insert(entry);
            return true;
        }
        files_.insert(entry);
        const size_t maxEntry = ZipUtils::getMaxInflateSize();
        // A stated size past a bound is refused before anything inflates; the bytes that really
        // come out are counted below whatever the header says.
        if (info.uncompressed_size > maxEntry) return tooLarge(entry, maxEntry, "GE_MAX_INFLATE_SIZE");
        // Set before the first folder is made, so the destructor also clears a staging that failed
        // halfway.
        staged_ = true;
        const std::string temporary = destination_ + kStagingFolder + entry;
        std::error_code failure;
        std::filesystem::create_directories(std::filesystem::path(temporary).parent_path(), failure);
        if (failure) return refuse("cannot write " + temporary);
        if (unzOpenCurrentFile(archive_) != UNZ_OK) return refuse("the entry " + entry + " cannot be opened");
        FILE* out = std::fopen(temporary.c_str(), "wb");
        if (!out) {
            unzCloseCurrentFile(archive_);
            return refuse("cannot write " + temporary);
        }
        std::vector<char> chunk(kChunk);
        size_t entryBytes = 0;
        int read = 0;
        std::string why;
        while ((read = unzReadCurrentFile(archive_, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
            // Counted before writing, so the chunk that crosses a bound never reaches the disk.
            // total_ runs on across entries, which bounds many small ones together.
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
            // Asked once per chunk read, so empty entries and the final moves are not interrupted.
            if (stopping_ && stopping_()) {
                why = "stopped";
                break;
            }
            if (std::fwrite(chunk.data(), 1, static_cast<size_t>(read), out) != static_cast<size_t>(read)) {
                why = "write";
                break;
            }
        }
        // Buffered bytes may be written only now, so a failed close counts as a failed write. Both
        // handles are closed before any of the returns below.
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
    bool staged_ = false;
    // The archive's files and folders by their names in it (separators as '/').
    std::set<std::string> files_;
    std::set<std::string> folders_;
    std::set<std::string> impliedFolders_;  // the folders and every folder a name passes through
};

} // namespace

size_t getMaxArchiveSize() { return archiveMaxSize().get(); }
// An unpacking under way compares against the new bound from its next chunk, as entry() asks for
// it each time; the bound for a single entry is read once per entry.
void setMaxArchiveSize(size_t bytes) { archiveMaxSize().set(bytes); }

bool unpackArchive(const std::string& zip, const std::string& destination, const std::function<bool()>& stopping) {
    // The temporary is destroyed at the end of this statement, so the archive is closed and the
    // staging folder dealt with before the caller gets the result.
    return Unpacking(zip, destination, stopping).run();
}

} // namespace extension
} // namespace ge
