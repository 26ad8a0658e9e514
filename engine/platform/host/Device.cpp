// Device services data and the per-install vendor identifier.
#include "platform/host/Device.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/Log.h"

namespace host {

namespace {

// Answers device queries from the environment settings, with the battery optionally read from the
// system, and keeps a vendor identifier for the install. The identifier is sought in memory, then
// in the settings, then in a file in the documents directory, and is generated and saved if none
// of these has it. Text from the file is accepted only in the form the generator writes: 36
// characters, upper-case hex, hyphens at fixed places. The documents directory is chosen and
// created on demand.
bool isVendorUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
                   std::islower(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

std::string makeVendorUuid() {
    unsigned char b[16] = {};
    size_t got = 0;
    while (got < sizeof b) {
        ssize_t r = ::getrandom(b + got, sizeof b - got, 0);
        // getrandom may deliver fewer bytes than asked, hence the loop. On an error the loop ends
        // with got short, and the block below refills the whole buffer from the device file.
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    if (got < sizeof b) {
        std::ifstream in("/dev/urandom", std::ios::binary);
        in.read(reinterpret_cast<char*>(b), sizeof b);
    }
    // The masks keep the random low bits and force the high ones: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in the next line.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

// Writes a temporary file beside the target, flushes it, then renames it over the target, so a
// reader finds either the old content or the complete new one. Being in the same directory keeps
// the rename within one file system.
bool writeFileAtomically(const std::string& path, const std::string& data) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    // The call stands before "&& ok" so that it runs even after a failed write; in the next line
    // this order keeps the descriptor from leaking.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

double systemBatteryLevel() {
    DIR* dir = ::opendir("/sys/class/power_supply");
    if (!dir) return -1;
    double level = -1;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        // The first entry starting with "BAT" that holds a number from 0 to 100 decides: 87 gives
        // 0.87. Others are passed over, and -1 remains when none qualifies.
        if (name.rfind("BAT", 0) != 0) continue;
        std::ifstream in("/sys/class/power_supply/" + name + "/capacity");
        int percent = -1;
        if (in >> percent && percent >= 0 && percent <= 100) {
            level = percent / 100.0;
            break;
        }
    }
    ::closedir(dir);
    return level;
}

} // namespace

Device& Device::current() {
    static Device device;
    return device;
}

bool Device::answersIdiomQuery() const {
    return Environment::current().idiom != Idiom::Unanswered;
}

Idiom Device::userInterfaceIdiom() const { return Environment::current().idiom; }

const std::string& Device::systemVersion() const { return Environment::current().systemVersion; }

double Device::systemVersionNumber() const {
    // strtod stops at the second dot, so "7.1.2" gives 7.1; text without a leading number gives 0.
    return std::strtod(systemVersion().c_str(), nullptr);
}

double Device::batteryLevel() const {
    const Environment& env = Environment::current();
    if (env.readBatteryFromSystem) return systemBatteryLevel();
    return env.batteryLevel;
}

bool Device::reachableViaWiFi() const { return Environment::current().wifiReachable; }
bool Device::reachableViaWWAN() const { return Environment::current().wwanReachable; }

const std::string& Device::identifierForVendor() {
    if (!vendorId_.empty()) return vendorId_;
    const Environment& env = Environment::current();
    if (!env.vendorIdentifier.empty()) {
        // A configured identifier is taken as it stands, without the format check, and is not
        // written to the file.
        vendorId_ = env.vendorIdentifier;
        return vendorId_;
    }
    const std::string dir = documentsDirectory();
    const std::string path = dir.empty() ? "" : dir + "/.vendor-identifier";
    if (!path.empty()) {
        std::ifstream in(path);
        std::string stored;
        // Reading one word drops the newline that was saved after the identifier.
        if (in >> stored && isVendorUuid(stored)) {
            vendorId_ = stored;
            return vendorId_;
        }
    }
    vendorId_ = makeVendorUuid();
    if (path.empty() || !writeFileAtomically(path, vendorId_ + "\n"))
        ge::logWarning("host: cannot keep the vendor identifier in %s; it lasts for this run only",
                path.c_str());
    return vendorId_;
}

void Device::reset() {
    // Only the copy in memory goes; a saved file remains and can supply the same identifier on the
    // next request.
    vendorId_.clear();
    batteryMonitoring_ = false;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash. For "/a/b" the loop makes "/a", then
        // "/a/b", and ends when no slash is left.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also reported when a plain file has the name, so the final path is checked to be a
    // directory.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// Without a home, a folder of this process's own (mode 0700, a name no other user can take
// first) rather than a fixed one under /tmp that whoever made it first would own.
std::string privateDocumentsDirectory(const std::string& appName) {
    // Made once per process (thread-safe), so every caller gets the same folder.
    static const std::string made = [&appName] {
        std::string pattern = "/tmp/" + appName + "-XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated
        // buffer. A failure is remembered as an empty string for the rest of the process.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        return ::mkdtemp(name.data()) ? std::string(name.data()) + "/Documents" : std::string();
    }();
    return made;
}

} // namespace

std::string documentsDirectory() {
    const Environment& env = Environment::current();
    std::string dir = env.documentsDirectory;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_DATA_HOME is ignored and HOME is tried next. A directory named in the
        // settings skips this choice and is used without the application name or "Documents"
        // added.
        if (xdg && *xdg == '/') dir = std::string(xdg) + "/" + env.appName + "/Documents";
        else if (home && *home) dir = std::string(home) + "/.local/share/" + env.appName + "/Documents";
        else dir = privateDocumentsDirectory(env.appName);
        if (dir.empty()) {
            ge::logError("host: no HOME or XDG_DATA_HOME, and no private folder could be made under /tmp");
            return "";
        }
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Runs on every call, so a folder deleted in the meantime is made again. Callers must treat
    // the empty string as having no directory.
    if (!makeDirectories(dir)) {
        ge::logError("host: cannot create the documents directory %s", dir.c_str());
        return "";
    }
    return dir;
}

} // namespace host
