// Helpers of the network tests: the main-thread loop, peer replies as JSON, scratch folders.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "base/Director.h"
#include "base/Scheduler.h"

namespace ge {
namespace test {

// Set while the test's main loop is inside Scheduler::update, so callbacks can tell.
inline bool& insideSchedulerUpdate() {
    static bool inside = false;
    return inside;
}

// Runs scheduler frames (the main loop) until done() or the time-out; true when done.
inline bool pumpMainThreadUntil(const std::function<bool()>& done, double timeoutSeconds = 30.0) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        insideSchedulerUpdate() = true;
        scheduler->update(1.0f / 60);
        insideSchedulerUpdate() = false;
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Runs frames for a while, for checks that something does not happen.
inline void pumpMainThreadFor(double seconds) {
    pumpMainThreadUntil([] { return false; }, seconds);
}

inline rapidjson::Document parseJson(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    if (doc.HasParseError()) doc.SetObject();
    return doc;
}

// A new empty folder under the build's temporary space, ending with "/".
inline std::string makeScratchFolder(const std::string& tag) {
    std::string pattern = "/tmp/ge-" + tag + "-XXXXXX";
    char* made = ::mkdtemp(&pattern[0]);
    return made ? std::string(made) + "/" : std::string();
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

inline void removeTree(const std::string& folder) {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

// A loopback port that nothing listens on (a refused connection).
inline uint16_t unusedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace test
} // namespace ge
