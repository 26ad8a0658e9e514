// Test support for the client socket: a sink that records every event with its frame, and
// a frame driver that runs the director's scheduler the way the main loop does.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/Director.h"
#include "base/Hex.h"
#include "base/Scheduler.h"
#include "client/net/CLogonWatch.h"
#include "client/net/ISocketSink.h"
#include "client/settings/CProtocolSettings.h"
#include "platform/host/RunLoop.h"

// A logon's silence limit and its whole ceiling for one test, put back afterwards.
class LogonLimits {
public:
    LogonLimits(float silenceSeconds, unsigned ceilingSeconds)
        : m_savedSilence(CProtocolSettings::GetInstance().GetLogonTimeout()) {
        CProtocolSettings::GetInstance().SetLogonTimeout(silenceSeconds);
        CLogonWatch::SetMaxLogonSeconds(ceilingSeconds);
    }
    ~LogonLimits() {
        CProtocolSettings::GetInstance().SetLogonTimeout(m_savedSilence);
        CLogonWatch::SetMaxLogonSeconds(0);
    }
    LogonLimits(const LogonLimits&) = delete;
    LogonLimits& operator=(const LogonLimits&) = delete;

private:
    float m_savedSilence;
};

// Frames a sixtieth of a second apart: on the real clock a little real time apart, so that the
// socket's threads keep up; with onVirtualClock, on the host's virtual clock, moved on at once.
class FrameDriver {
public:
    void step() {
        ++frame;
        if (onVirtualClock) {
            host::RunLoop::main().advance(1.0 / 60.0);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ge::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
    }
    // Steps frames until pred holds or timeoutMs passes; returns whether it held.
    bool until(const std::function<bool()>& pred, int timeoutMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            step();
        }
        return true;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
    int frame = 0;
    bool onVirtualClock = false;
};

struct SocketEventEntry {
    enum Kind { Connect, Close, Read } kind;
    int frame;
    uint16_t socketId;
    uint32_t code;       // error code, close reason or command
    std::string data;    // connect text or payload
};

class RecordingSink : public ISocketSink {
public:
    explicit RecordingSink(FrameDriver& driver) : driver(driver) {}

    void OnSocketConnect(uint16_t socketId, uint32_t errorCode, const char* text) override {
        events.push_back({SocketEventEntry::Connect, driver.frame, socketId, errorCode, text ? text : ""});
        if (onConnect) onConnect(errorCode);
    }
    void OnSocketClose(uint16_t socketId, uint8_t reason) override {
        events.push_back({SocketEventEntry::Close, driver.frame, socketId, reason, ""});
    }
    bool OnSocketRead(uint16_t socketId, uint32_t command, const void* data, uint16_t size) override {
        events.push_back({SocketEventEntry::Read, driver.frame, socketId, command,
                          std::string(static_cast<const char*>(data), size)});
        return true;
    }

    int count(SocketEventEntry::Kind kind) const {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }
    const SocketEventEntry* last(SocketEventEntry::Kind kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->kind == kind) return &*it;
        }
        return nullptr;
    }

    FrameDriver& driver;
    std::vector<SocketEventEntry> events;
    std::function<void(uint32_t)> onConnect;
};

// Lower-case hex of a payload, the form the peers' scripts and records use.
inline std::string hexOf(const std::string& bytes) { return ge::hexEncode(bytes.data(), bytes.size()); }
// The bytes of such hex (pairs of digits; a trailing odd digit is dropped).
inline std::vector<uint8_t> bytesOfHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(ge::hexDigitValue(hex[i]) * 16 + ge::hexDigitValue(hex[i + 1])));
    }
    return out;
}

inline uint32_t loopbackAddress() {
    return htonl(INADDR_LOOPBACK);
}

// A port on 127.0.0.1 that nothing listens on: the socket stays bound (not listening) so no
// other process can take the port while the test runs; connects to it are refused.
class RefusingPort {
public:
    RefusingPort() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = loopbackAddress();
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
    int fd;
    uint16_t port;
};
