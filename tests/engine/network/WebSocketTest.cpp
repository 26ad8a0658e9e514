// WebSocket client without a server: URL parsing, offered sub-protocols, and the failures that
// end in one error and one close (secure URLs, refused connections, other schemes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/network/WebSocketTestSupport.h"
#include "network/WebSocket.h"

namespace ge {
namespace network {
namespace {

using test::RecordingWsDelegate;
using test::runWsFramesUntil;

TEST(WebSocketTest, parsesUrls) {
    struct Case {
        std::string url;
        std::string host;
        int32_t port;
        std::string path;
        bool secure;
    };
    const Case cases[] = {
        {"ws://h:8080/p?q=1", "h", 8080, "/p?q=1", false},
        {"ws://h", "h", 80, "/", false},
        {"ws://h/", "h", 80, "/", false},
        {"ws://h:abc/x", "h", 0, "/x", false},
        {"ws://h:12ab/x", "h", 12, "/x", false},
        {"wss://h/chat", "h", 80, "/chat", true},
        {"wss://h:9000", "h", 9000, "/", true},
        // A colon after the first "/" belongs to the path.
        {"ws://h/p?t=12:30", "h", 80, "/p?t=12:30", false},
        {"ws://h:81/a:b/c", "h", 81, "/a:b/c", false},
        // A number no port can have is no port.
        {"ws://h:99999/", "h", 0, "/", false},
        // Other schemes are not refused: the same rules apply to the whole text.
        {"http://h:8080/p", "http", 0, "//h:8080/p", false},
        {"", "", 80, "/", false},
    };
    for (const Case& c : cases) {
        const WebSocket::Endpoint e = WebSocket::parseUrl(c.url);
        EXPECT_EQ(e.host, c.host) << c.url;
        EXPECT_EQ(e.port, c.port) << c.url;
        EXPECT_EQ(e.path, c.path) << c.url;
        EXPECT_EQ(e.secure, c.secure) << c.url;
    }
}

TEST(WebSocketTest, offersDefaultProtocolOrTheGivenNamesInOrder) {
    const std::vector<std::string> none;
    const std::vector<std::string> two{"a", "b"};
    struct Case {
        const std::vector<std::string>* list;
        std::string joined;
    };
    const Case cases[] = {{nullptr, "default-protocol"}, {&none, "default-protocol"}, {&two, "a, b"}};
    for (const Case& c : cases)
        EXPECT_EQ(WebSocket::joinProtocolNames(WebSocket::protocolNames(c.list)), c.joined);
}

TEST(WebSocketTest, startsConnectingWithDefaultPort) {
    WebSocket ws;
    EXPECT_EQ(ws.getReadyState(), WebSocket::State::CONNECTING);
    EXPECT_EQ(ws.getEndpoint().port, 80);
}

// Each of these fails without ever opening: one error, then, in a later frame, one close,
// however many sub-protocols were offered.
TEST(WebSocketTest, failedConnectionsGiveOneErrorThenOneClose) {
    const std::string refused = "ws://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/";
    const std::vector<std::string> two{"a", "b"};
    const std::vector<std::string> three{"a", "b", "c"};
    struct Case {
        std::string url;
        const std::vector<std::string>* protocols;
    };
    const Case cases[] = {
        {"wss://127.0.0.1/", nullptr},
        {"wss://127.0.0.1:443/", &two},
        {refused, &three},
        // Another scheme: host "localhost", port 0.
        {"localhost://127.0.0.1/", &two},
    };
    for (const Case& c : cases) {
        RecordingWsDelegate d;
        WebSocket ws;
        ASSERT_TRUE(ws.init(d, c.url, c.protocols));
        ASSERT_TRUE(runWsFramesUntil(d, [&] { return d.count("close") > 0; })) << c.url;
        test::runWsFrames(d, 10);  // no further close is on its way
        ASSERT_EQ(d.kinds(), (std::vector<std::string>{"error", "close"})) << c.url;
        EXPECT_EQ(d.events[0].bytes, "1") << c.url;  // CONNECTION_FAILED
        EXPECT_LT(d.events[0].frame, d.events[1].frame) << c.url;
        EXPECT_NE(ws.getReadyState(), WebSocket::State::OPEN);
        // Already closing: a close does nothing more.
        ws.close();
        EXPECT_EQ(d.count("close"), 1) << c.url;
    }
}

// A loopback listener that never answers: a client's handshake waits for ever.
class SilentListener {
public:
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd); }
    int fd = -1;
    uint16_t port = 0;
};

TEST(WebSocketTest, closeWhileConnectingClosesAtOnceAndOnlyOnce) {
    SilentListener silent;
    ASSERT_NE(silent.port, 0);
    RecordingWsDelegate d;
    {
        WebSocket ws;
        ASSERT_TRUE(ws.init(d, "ws://127.0.0.1:" + std::to_string(silent.port) + "/"));
        test::runWsFrames(d, 3);
        ws.close();
        ASSERT_EQ(d.kinds(), (std::vector<std::string>{"close"}));
        EXPECT_EQ(ws.getReadyState(), WebSocket::State::CLOSED);
        test::runWsFrames(d, 10);
        ws.close();
    }
    EXPECT_EQ(d.kinds(), (std::vector<std::string>{"close"}));
}

TEST(WebSocketTest, secondInitIsRefused) {
    RecordingWsDelegate d;
    WebSocket ws;
    ASSERT_TRUE(ws.init(d, "wss://127.0.0.1/"));
    EXPECT_FALSE(ws.init(d, "ws://127.0.0.1/"));
    EXPECT_TRUE(ws.getEndpoint().secure);
}

TEST(WebSocketTest, maxMessageSizeSettingFallsBackToDefault) {
    WebSocket::setMaxMessageSize(1000);
    EXPECT_EQ(WebSocket::getMaxMessageSize(), 1000);
    WebSocket::setMaxMessageSize(0);
    EXPECT_EQ(WebSocket::getMaxMessageSize(), WebSocket::kDefaultMaxMessageSize);
    EXPECT_EQ(WebSocket::kDefaultMaxMessageSize, 16 * 1024 * 1024);
}

} // namespace
} // namespace network
} // namespace ge
