// Helpers of the WebSocket tests: a delegate that records every event with the main-loop frame
// it arrived in, and a frame-stepping loop.
#pragma once

#include <string>
#include <vector>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/WebSocket.h"

namespace ge {
namespace test {

struct WsEvent {
    std::string kind;  // "open", "message", "close", "error"
    int frame = 0;
    std::string bytes;  // the message's payload (len bytes)
    bool isBinary = false;
    bool terminated = false;  // a 0 byte follows a text payload (binary ones carry none)
    network::WebSocket::State stateAtEvent = network::WebSocket::State::CONNECTING;
};

class RecordingWsDelegate : public network::WebSocket::Delegate {
public:
    std::vector<WsEvent> events;
    int frame = 0;  // set by the loop before each frame

    void onOpen(network::WebSocket* ws) override { add("open", ws); }
    void onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) override {
        WsEvent& e = add("message", ws);
        e.bytes.assign(data.bytes, static_cast<size_t>(data.len));
        e.isBinary = data.isBinary;
        // Only text messages own a byte past their length; a binary one ends at len.
        e.terminated = !data.isBinary && data.bytes[data.len] == 0;
    }
    void onClose(network::WebSocket* ws) override { add("close", ws); }
    void onError(network::WebSocket* ws, const network::WebSocket::ErrorCode& code) override {
        WsEvent& e = add("error", ws);
        e.bytes = std::to_string(static_cast<int>(code));
    }

    int count(const std::string& kind) const {
        int n = 0;
        for (const WsEvent& e : events) n += e.kind == kind;
        return n;
    }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const WsEvent& e : events) out.push_back(e.kind);
        return out;
    }
    std::vector<WsEvent> messages() const {
        std::vector<WsEvent> out;
        for (const WsEvent& e : events)
            if (e.kind == "message") out.push_back(e);
        return out;
    }

private:
    WsEvent& add(const std::string& kind, network::WebSocket* ws) {
        WsEvent e;
        e.kind = kind;
        e.frame = frame;
        e.stateAtEvent = ws->getReadyState();
        events.push_back(e);
        return events.back();
    }
};

// Runs main-loop frames, numbering them for the delegate, until done() or the time-out.
inline bool runWsFramesUntil(RecordingWsDelegate& d, const std::function<bool()>& done,
                             double timeoutSeconds = 30.0) {
    return pumpMainThreadUntil(
        [&] {
            ++d.frame;
            return done();
        },
        timeoutSeconds);
}

// Exactly n frames.
inline void runWsFrames(RecordingWsDelegate& d, int n) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    for (int i = 0; i < n; ++i) {
        ++d.frame;
        scheduler->update(1.0f / 60);
    }
}

} // namespace test
} // namespace ge
