// Test helpers for the debug console: a listening socket on 127.0.0.1:0 to hand over, and a
// plain TCP client that reads with generous time-outs.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace getest {

// A listening socket on 127.0.0.1 at a free port; -1 on failure.
inline int consoleListenLoopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    if (port) *port = ntohs(address.sin_port);
    return fd;
}

class ConsoleClient {
public:
    explicit ConsoleClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~ConsoleClient() { closeNow(); }
    ConsoleClient(const ConsoleClient&) = delete;
    ConsoleClient& operator=(const ConsoleClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool closedByPeer() const { return eof_; }

    bool send(const std::string& bytes) {
        return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until the received text ends with suffix (or the peer closes, or the time-out);
    // answers everything read. idle runs between waits (tests pump the main thread there).
    std::string readUntil(const std::string& suffix, double seconds = 10.0,
                          const std::function<void()>& idle = nullptr) {
        return readWhile([&](const std::string& got) { return !endsWith(got, suffix); }, seconds, idle);
    }
    // Reads exactly count bytes unless the time-out or the end of the stream comes first.
    std::string readBytes(size_t count, double seconds = 10.0, const std::function<void()>& idle = nullptr) {
        return readWhile([&](const std::string& got) { return got.size() < count; }, seconds, idle, count);
    }
    // Everything that arrives within the time, until the peer closes.
    std::string readFor(double seconds, const std::function<void()>& idle = nullptr) {
        return readWhile([](const std::string&) { return true; }, seconds, idle);
    }

    void closeNow() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    // Closes with a reset rather than a clean end of stream.
    void abortNow() {
        if (fd_ < 0) return;
        linger hard{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        closeNow();
    }

    static bool endsWith(const std::string& text, const std::string& suffix) {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

private:
    std::string readWhile(const std::function<bool(const std::string&)>& more, double seconds,
                          const std::function<void()>& idle, size_t limit = 0) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (fd_ >= 0 && !eof_ && more(got) && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            int ready = poll(&p, 1, idle ? 2 : 20);
            if (ready > 0) {
                char buffer[4096];
                size_t want = sizeof buffer;
                if (limit && limit - got.size() < want) want = limit - got.size();
                ssize_t n = recv(fd_, buffer, want, 0);
                if (n > 0) {
                    got.append(buffer, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    eof_ = true;
                }
            }
            if (idle) idle();
        }
        return got;
    }

    int fd_ = -1;
    bool eof_ = false;
};

// A fixed text with its terminating zero, as the console sends its fixed replies.
inline std::string withZero(const char* text) {
    return std::string(text) + std::string(1, '\0');
}

inline std::string readWholeFileForTest(const std::string& path) {
    std::string out;
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0) out.append(buffer, n);
    fclose(fp);
    return out;
}

} // namespace getest
