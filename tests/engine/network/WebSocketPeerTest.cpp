// WebSocket client against the echo-server peer on loopback: handshake, echoes, outgoing frame
// sizes, one event per frame, closes from either side and the incoming size limit.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/network/WebSocketTestSupport.h"
#include "network/WebSocket.h"
#include "support/PeerFixture.h"

namespace ge {
namespace network {
namespace {

using test::RecordingWsDelegate;
using test::runWsFramesUntil;

// Runs a WebSocket client against an echo server in a peer process and compares what both ends
// saw. The client's events reach a recording delegate while the test runs main-loop frames; JSON
// requests make the server send, close or wait, and report what it received. Tests either open the
// connection through connect() or, when they need the time before the opening, a refusal or
// another delegate, start the server and call init themselves. Waiting for a server event before a
// check puts the two sides in a known order.
class WebSocketPeerTest : public test::PeerFixture {
protected:
    void TearDown() override {
        ws.reset();  // before the peer goes
        // The limit is static and so shared by all sockets: a test that lowers it would otherwise
        // leave it lowered for later tests in the same process.
        WebSocket::setMaxMessageSize(WebSocket::kDefaultMaxMessageSize);
        PeerFixture::TearDown();
    }

    // Starts the echo server and connects to it; false when the connection does not open.
    bool connect(const std::string& script = std::string(), const std::string& path = "/",
                 const std::vector<std::string>* protocols = nullptr) {
        peer = startPeer("ws_echo_server.py", {}, script);
        if (!peer) return false;
        ws = std::make_unique<WebSocket>();
        url = "ws://127.0.0.1:" + std::to_string(peer->port()) + path;
        if (!ws->init(d, url, protocols)) return false;
        // A true result from init only means that the attempt has begun. Waiting for a close as
        // well ends the wait early when the connection fails, and the second condition then turns
        // that into false.
        return runWsFramesUntil(d, [&] { return d.count("open") + d.count("close") > 0; }) &&
               d.count("open") == 1;
    }

    rapidjson::Document ask(const std::string& request) { return test::parseJson(peer->request(request)); }

    // Waits for the server to have received n whole messages.
    bool serverHasMessages(int n) {
        auto reply = ask(R"({"op": "wait", "count": )" + std::to_string(n) + R"(, "timeout": 20})");
        // A reply that cannot be parsed becomes an empty object, so the member has to be looked
        // for before it is read; such a reply counts as false.
        return reply.HasMember("ok") && reply["ok"].GetBool();
    }

    // Gives the data frames the server received, in order, as opcode, fin flag and payload size.
    // Opcodes from 8 up are control frames such as ping and close; they are left out so that they
    // cannot disturb a comparison.
    std::vector<std::tuple<int, bool, int>> serverFrames() {
        std::vector<std::tuple<int, bool, int>> out;
        auto reply = ask(R"({"op": "frames"})");
        for (auto& f : reply["frames"].GetArray())
            if (f["opcode"].GetInt() < 8) out.emplace_back(f["opcode"].GetInt(), f["fin"].GetBool(), f["size"].GetInt());
        return out;
    }

    // Counts all messages since the test began, not just new ones. A close ends the wait too, and
    // the result is then true only if n messages had already come.
    bool echoed(size_t n) {
        return runWsFramesUntil(d, [&] { return d.messages().size() >= n || d.count("close") > 0; }) &&
               d.messages().size() >= n;
    }

    test::PeerProcess* peer = nullptr;
    // Declared before ws and therefore destroyed after it, as the socket reports to this delegate.
    RecordingWsDelegate d;
    std::unique_ptr<WebSocket> ws;
    std::string url;
};

TEST_F(WebSocketPeerTest, handshakeOffersPathAndProtocolsAndOpens) {
    const std::vector<std::string> protocols{"a", "b"};
    ASSERT_TRUE(connect(R"({"protocols": ["b"]})", "/p?q=1", &protocols));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::OPEN);
    // The state was recorded during the event itself, so a delegate already finds the socket open
    // inside its open callback.
    EXPECT_EQ(d.events[0].stateAtEvent, WebSocket::State::OPEN);
    auto hs = ask(R"({"op": "waitEvent", "event": "handshake"})");
    // Refers into hs, which has to stay alive while info is used.
    const auto& info = hs["item"]["detail"];
    EXPECT_STREQ(info["path"].GetString(), "/p?q=1");
    EXPECT_STREQ(info["headers"]["sec-websocket-protocol"].GetString(), "a, b");
    EXPECT_STREQ(info["protocol"].GetString(), "b");
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and accepts whatever port follows.
    EXPECT_EQ(std::string(info["headers"]["host"].GetString()).rfind("127.0.0.1", 0), 0u);
}

TEST_F(WebSocketPeerTest, echoesTextAndBinaryMessages) {
    ASSERT_TRUE(connect());
    const std::string text = "hello \xe4\xbd\xa0\xe5\xa5\xbd";
    // The zero bytes at the start and end would be lost if either direction treated the data as a
    // C string.
    const unsigned char binary[] = {0, 1, 2, 0xff, 0};
    ws->send(text);
    ws->send(binary, sizeof binary);
    ASSERT_TRUE(echoed(2));
    const auto m = d.messages();
    EXPECT_EQ(m[0].bytes, text);
    EXPECT_FALSE(m[0].isBinary);
    EXPECT_TRUE(m[0].terminated);
    EXPECT_EQ(m[1].bytes, std::string(reinterpret_cast<const char*>(binary), sizeof binary));
    EXPECT_TRUE(m[1].isBinary);
}

TEST_F(WebSocketPeerTest, sendsNothingBeforeOpenOrAfterClose) {
    peer = startPeer("ws_echo_server.py", {}, R"({"handshakeDelay": 0.5})");
    ASSERT_TRUE(peer);
    ws = std::make_unique<WebSocket>();
    ASSERT_TRUE(ws->init(d, "ws://127.0.0.1:" + std::to_string(peer->port()) + "/"));
    ws->send("early");  // still connecting: the server answers the handshake only later
    const unsigned char early[] = {1};
    ws->send(early, 1);
    ASSERT_TRUE(runWsFramesUntil(d, [&] { return d.count("open") > 0; }));
    ws->send("late");
    ASSERT_TRUE(serverHasMessages(1));
    ws->close();
    ws->send("after");
    // Frames arrive in order, so once the server has seen the close, anything sent ahead of it has
    // arrived too and the message list is final.
    auto closed = ask(R"({"op": "waitEvent", "event": "clientClose", "timeout": 20})");
    EXPECT_TRUE(closed["ok"].GetBool());
    auto all = ask(R"({"op": "messages"})");
    ASSERT_EQ(all["messages"].Size(), 1u);
    EXPECT_STREQ(all["messages"][0]["text"].GetString(), "late");
}

TEST_F(WebSocketPeerTest, splitsOutgoingMessagesIntoFramesOf2048Bytes) {
    ASSERT_TRUE(connect());
    using Frame = std::tuple<int, bool, int>;
    struct Case {
        size_t size;
        bool binary;
        std::vector<Frame> frames;
    };
    // The first frame carries opcode 1 for text or 2 for binary, the following ones opcode 0, and
    // only the last has fin set. 5000 bytes give 2048 + 2048 + 904, exactly 2048 stay in one
    // frame, and an empty text still goes out as one empty frame.
    const Case cases[] = {
        {2048, false, {Frame{1, true, 2048}}},
        {2049, false, {Frame{1, false, 2048}, Frame{0, true, 1}}},
        {5000, true, {Frame{2, false, 2048}, Frame{0, false, 2048}, Frame{0, true, 904}}},
        {0, false, {Frame{1, true, 0}}},
    };
    std::vector<Frame> expected;
    int messages = 0;
    for (const Case& c : cases) {
        std::string payload(c.size, 'x');
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
        if (c.binary)
            ws->send(reinterpret_cast<const unsigned char*>(payload.data()), static_cast<unsigned>(payload.size()));
        else
            ws->send(payload);
        expected.insert(expected.end(), c.frames.begin(), c.frames.end());
        ++messages;
    }
    ASSERT_TRUE(serverHasMessages(messages));
    EXPECT_EQ(serverFrames(), expected);
    auto all = ask(R"({"op": "messages"})");
    EXPECT_EQ(all["messages"][1]["size"].GetInt(), 2049);
    // The payload repeats the alphabet, and 2046 % 26 is 18, so the text ends in "stu". The "u" at
    // index 2048 travelled alone in the second frame.
    EXPECT_EQ(std::string(all["messages"][1]["text"].GetString()).substr(2046), "stu");
}

TEST_F(WebSocketPeerTest, deliversOneMessagePerFrameAndDropsEmptyOnes) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(ask(R"({"op": "waitEvent", "event": "handshake"})")["ok"].GetBool());
    auto sent = ask(R"({"op": "send", "messages": [{"text": "one"}, {"text": ""}, {"hex": "0a0b"}, {"text": "three"}]})");
    ASSERT_TRUE(sent["ok"].GetBool());
    // Let the network thread take all of them in before the main loop runs again.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Four messages were sent, but the empty one gives no event, so three are all that can be
    // waited for.
    ASSERT_TRUE(echoed(3));
    test::runWsFrames(d, 5);
    const auto m = d.messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].bytes, "one");
    EXPECT_EQ(m[1].bytes, "\x0a\x0b");
    EXPECT_TRUE(m[1].isBinary);
    EXPECT_EQ(m[2].bytes, "three");
    // All messages were waiting together, yet each main-loop frame hands over just one, so the
    // frame numbers rise by one.
    EXPECT_EQ(m[1].frame, m[0].frame + 1);
    EXPECT_EQ(m[2].frame, m[1].frame + 1);
}

TEST_F(WebSocketPeerTest, reassemblesFragmentedIncomingMessages) {
    ASSERT_TRUE(connect(R"({"fragment": 3})"));
    ws->send("hello fragments");
    ASSERT_TRUE(echoed(1));
    // The extra frames give a stray fragment time to show up as a message of its own.
    test::runWsFrames(d, 5);
    const auto m = d.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].bytes, "hello fragments");
    EXPECT_TRUE(m[0].terminated);
}

TEST_F(WebSocketPeerTest, closeCallsOnCloseAtOnceAndDropsQueuedEvents) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(ask(R"({"op": "waitEvent", "event": "handshake"})")["ok"].GetBool());
    ASSERT_TRUE(ask(R"({"op": "send", "messages": [{"text": "queued1"}, {"text": "queued2"}]})")["ok"].GetBool());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ws->close();
    // No frame has run since close(), so the close event must have come from inside that call. The
    // two texts, which arrived while the main loop stood still, are never delivered.
    ASSERT_EQ(d.kinds(), (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSED);
    ws->close();
    test::runWsFrames(d, 10);
    EXPECT_EQ(d.kinds(), (std::vector<std::string>{"open", "close"}));
    // The server was told, with a normal close.
    auto closed = ask(R"({"op": "waitEvent", "event": "clientClose", "timeout": 20})");
    ASSERT_TRUE(closed["ok"].GetBool());
    EXPECT_EQ(closed["item"]["detail"].GetInt(), 1000);
}

TEST_F(WebSocketPeerTest, serverCloseGivesOneOnClose) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(ask(R"({"op": "waitEvent", "event": "handshake"})")["ok"].GetBool());
    ASSERT_TRUE(ask(R"({"op": "close", "code": 1001})")["ok"].GetBool());
    ASSERT_TRUE(runWsFramesUntil(d, [&] { return d.count("close") > 0; }));
    test::runWsFrames(d, 10);
    // A close by the server is no failure: no error event comes before it.
    EXPECT_EQ(d.kinds(), (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(ws->getReadyState(), WebSocket::State::CLOSED);
    ws->close();  // nothing more
    EXPECT_EQ(d.count("close"), 1);
}

TEST_F(WebSocketPeerTest, refusedHandshakeGivesErrorThenClose) {
    peer = startPeer("ws_echo_server.py", {}, R"({"reject": 403})");
    ASSERT_TRUE(peer);
    ws = std::make_unique<WebSocket>();
    const std::vector<std::string> protocols{"a", "b"};
    // init succeeds even here, because the refusal arrives only with the server's answer and is
    // reported through events.
    ASSERT_TRUE(ws->init(d, "ws://127.0.0.1:" + std::to_string(peer->port()) + "/", &protocols));
    ASSERT_TRUE(runWsFramesUntil(d, [&] { return d.count("close") > 0; }));
    test::runWsFrames(d, 10);
    // Two protocols were offered, but the failure is still reported once, and no open event
    // precedes it.
    EXPECT_EQ(d.kinds(), (std::vector<std::string>{"error", "close"}));
}

TEST_F(WebSocketPeerTest, messageOverTheLimitIsDroppedWithErrorAndTheConnectionCloses) {
    WebSocket::setMaxMessageSize(1000);
    ASSERT_TRUE(connect());
    ws->send(std::string(1000, 'a'));  // at the limit: delivered
    ASSERT_TRUE(echoed(1));
    // The limit does not stop the sending. It is the echo of 1001 bytes coming back that exceeds
    // it.
    ws->send(std::string(1001, 'b'));
    ASSERT_TRUE(runWsFramesUntil(d, [&] { return d.count("close") > 0; }));
    test::runWsFrames(d, 5);
    EXPECT_EQ(d.kinds(), (std::vector<std::string>{"open", "message", "error", "close"}));
    auto closed = ask(R"({"op": "waitEvent", "event": "clientClose", "timeout": 20})");
    ASSERT_TRUE(closed["ok"].GetBool());
    // 1009 is the WebSocket close code for a message that is too big.
    EXPECT_EQ(closed["item"]["detail"].GetInt(), 1009);
}

// A delegate that destroys its socket inside the close event.
class SelfDeletingWsDelegate : public RecordingWsDelegate {
public:
    // Points at the test's own pointer and must be set before a close can arrive, since onClose
    // uses it unchecked.
    std::unique_ptr<WebSocket>* owner = nullptr;
    void onClose(WebSocket* ws) override {
        RecordingWsDelegate::onClose(ws);
        // The event is recorded first because ws dangles from here on.
        owner->reset();
    }
};

TEST_F(WebSocketPeerTest, socketMayBeDestroyedInsideItsCloseEvent) {
    peer = startPeer("ws_echo_server.py", {}, R"({"closeAfter": 1})");
    ASSERT_TRUE(peer);
    SelfDeletingWsDelegate self;
    std::unique_ptr<WebSocket> mine = std::make_unique<WebSocket>();
    self.owner = &mine;
    ASSERT_TRUE(mine->init(self, "ws://127.0.0.1:" + std::to_string(peer->port()) + "/"));
    ASSERT_TRUE(runWsFramesUntil(self, [&] { return self.count("open") > 0; }));
    mine->send("bye");
    // The condition looks only at the delegate, as the socket is already gone when the close has
    // been counted.
    ASSERT_TRUE(runWsFramesUntil(self, [&] { return self.count("close") > 0; }));
    EXPECT_FALSE(mine);
    // Further frames would bring out any event still on its way for the destroyed socket.
    test::runWsFrames(self, 5);
    EXPECT_EQ(self.kinds(), (std::vector<std::string>{"open", "message", "close"}));
}

} // namespace
} // namespace network
} // namespace ge
