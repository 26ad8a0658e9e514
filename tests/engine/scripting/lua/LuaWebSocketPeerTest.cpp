// Script WebSocket against the echo server: text or binary by content, nothing sent before
// open, binary replies as byte tables, handler registration by number, close from the script
// and from the collector, and a refused secure URL.
#include <gtest/gtest.h>

#include <string>

#include "LuaWebSocket.h"
#include "engine/scripting/lua/LuaTestPeerSupport.h"

namespace {

class LuaWebSocketPeerTest : public luatest::LuaPeerFixture {
protected:
    void TearDown() override {
        run("ws = nil collectgarbage() collectgarbage()");
        LuaPeerFixture::TearDown();
    }

    // Starts the echo server and makes ws with handlers 0-3 that log into the table log.
    bool connect(bool waitOpen = true) {
        peer = startPeer("ws_echo_server.py");
        if (!peer) return false;
        const std::string url = "ws://127.0.0.1:" + std::to_string(peer->port()) + "/";
        const std::string error = run("log = {} messages = {} ws = ge.WebSocket:create('" + url + R"(')
            ws:registerScriptHandler(function(a) log[#log + 1] = 'open:' .. a end, 0)
            ws:registerScriptHandler(function(m) messages[#messages + 1] = m end, 1)
            ws:registerScriptHandler(function(a) log[#log + 1] = 'close:' .. a .. ':' .. ws:getReadyState() end, 2)
            ws:registerScriptHandler(function(a) log[#log + 1] = 'error:' .. a end, 3))");
        if (!error.empty()) {
            ADD_FAILURE() << error;
            return false;
        }
        // The state turns open on the network thread before the open event reaches this thread.
        return !waitOpen || pumpUntil("ws:getReadyState() == 1 and #log >= 1");
    }

    rapidjson::Document ask(const std::string& request) { return ge::test::parseJson(peer->request(request)); }

    ge::test::PeerProcess* peer = nullptr;
};

TEST_F(LuaWebSocketPeerTest, opensAndSendsTextOrBinaryByContent) {
    ASSERT_TRUE(connect());
    EXPECT_EQ(text("table.concat(log, ';')"), "open:");
    ASSERT_EQ(run("ws:sendString('hello') ws:sendString('a\\0bc')"), "");
    ASSERT_TRUE(ask(R"({"op": "wait", "count": 2, "timeout": 20})")["ok"].GetBool());
    auto messages = ask(R"({"op": "messages"})");
    ASSERT_EQ(messages["messages"].Size(), 2u);
    EXPECT_FALSE(messages["messages"][0]["binary"].GetBool());
    EXPECT_STREQ(messages["messages"][0]["text"].GetString(), "hello");
    EXPECT_TRUE(messages["messages"][1]["binary"].GetBool());
    EXPECT_STREQ(messages["messages"][1]["hex"].GetString(), "61006263");

    // Both echoes come back: the text as a string, the binary one as a table of bytes.
    ASSERT_TRUE(pumpUntil("#messages == 2"));
    EXPECT_EQ(text("messages[1]"), "hello");
    EXPECT_EQ(text("type(messages[2]) .. #messages[2] .. ':' .. table.concat(messages[2], ',')"), "table4:97,0,98,99");
}

TEST_F(LuaWebSocketPeerTest, nothingIsSentBeforeTheConnectionOpens) {
    ASSERT_TRUE(connect(false));
    ASSERT_EQ(run("early = ws:getReadyState() ws:sendString('too early')"), "");
    EXPECT_EQ(number("early"), 0);
    ASSERT_TRUE(pumpUntil("ws:getReadyState() == 1"));
    ASSERT_EQ(run("ws:sendString('after')"), "");
    ASSERT_TRUE(ask(R"({"op": "wait", "count": 1, "timeout": 20})")["ok"].GetBool());
    ASSERT_TRUE(pumpUntil("#messages == 1"));
    auto messages = ask(R"({"op": "messages"})");
    ASSERT_EQ(messages["messages"].Size(), 1u);
    EXPECT_STREQ(messages["messages"][0]["text"].GetString(), "after");
}

TEST_F(LuaWebSocketPeerTest, binaryReplyOfThreeBytesIsATableOfThreeIntegers) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(ask(R"({"op": "send", "hex": "01ff7f"})")["ok"].GetBool());
    ASSERT_TRUE(pumpUntil("#messages == 1"));
    EXPECT_EQ(text("#messages[1] .. ':' .. messages[1][1] .. ',' .. messages[1][2] .. ',' .. messages[1][3]"),
              "3:1,255,127");
}

TEST_F(LuaWebSocketPeerTest, secondRegistrationReplacesTheFirstAndUnregisterStopsCalls) {
    ASSERT_TRUE(connect());
    ASSERT_EQ(run("first, second = 0, 0 "
                  "ws:registerScriptHandler(function() first = first + 1 end, 1) "
                  "ws:registerScriptHandler(function() second = second + 1 end, 1) "
                  "ws:sendString('one')"),
              "");
    ASSERT_TRUE(pumpUntil("second == 1"));
    EXPECT_EQ(number("first"), 0);
    EXPECT_EQ(number("#messages"), 0);

    ASSERT_EQ(run("ws:unregisterScriptHandler(1) ws:sendString('two')"), "");
    ASSERT_TRUE(ask(R"({"op": "wait", "count": 2, "timeout": 20})")["ok"].GetBool());
    ge::test::pumpMainThreadFor(1.0);
    EXPECT_EQ(number("second"), 1);
    EXPECT_EQ(number("first"), 0);
}

TEST_F(LuaWebSocketPeerTest, closeRunsTheCloseHandlerInsideTheCall) {
    ASSERT_TRUE(connect());
    ASSERT_EQ(run("ws:close() after = table.concat(log, ';') state = ws:getReadyState()"), "");
    EXPECT_EQ(text("after"), "open:;close::3");
    EXPECT_EQ(number("state"), 3);
    // Closing again does nothing more.
    ASSERT_EQ(run("ws:close()"), "");
    EXPECT_EQ(text("table.concat(log, ';')"), "open:;close::3");
    EXPECT_TRUE(ask(R"({"op": "waitEvent", "event": "clientClose", "timeout": 20})")["ok"].GetBool());
}

TEST_F(LuaWebSocketPeerTest, collectedSocketClosesWithoutCallingHandlers) {
    ASSERT_TRUE(connect());
    ASSERT_EQ(run("ws = nil collectgarbage() collectgarbage()"), "");
    EXPECT_TRUE(ask(R"({"op": "waitEvent", "event": "clientClose", "timeout": 20})")["ok"].GetBool());
    ge::test::pumpMainThreadFor(0.3);
    EXPECT_EQ(text("table.concat(log, ';')"), "open:");
}

TEST_F(LuaWebSocketPeerTest, secureUrlFailsWithErrorThenClose) {
    peer = startPeer("ws_echo_server.py");
    ASSERT_TRUE(peer);
    ASSERT_EQ(run("log = {} ws = ge.WebSocket:createByAProtocol('wss://127.0.0.1:" + std::to_string(peer->port()) +
                  R"(/', 'p')
        ws:registerScriptHandler(function(a) log[#log + 1] = 'open' end, 0)
        ws:registerScriptHandler(function(a) log[#log + 1] = 'close:' .. a end, 2)
        ws:registerScriptHandler(function(a) log[#log + 1] = 'error:' .. a end, 3))"),
              "");
    ASSERT_TRUE(pumpUntil("#log >= 2"));
    EXPECT_EQ(text("table.concat(log, ';')"), "error:;close:");
    EXPECT_NE(number("ws:getReadyState()"), 1);
    auto handshakes = ask(R"({"op": "events"})");
    for (auto& e : handshakes["events"].GetArray()) EXPECT_STRNE(e["event"].GetString(), "handshake");
}

TEST_F(LuaWebSocketPeerTest, offeredProtocolsComeFromTheArray) {
    peer = startPeer("ws_echo_server.py");
    ASSERT_TRUE(peer);
    ASSERT_EQ(run("ws = ge.WebSocket:createByProtocolArray('ws://127.0.0.1:" + std::to_string(peer->port()) +
                  "/p', {'one', 'two'})"),
              "");
    auto hs = ask(R"({"op": "waitEvent", "event": "handshake", "timeout": 20})");
    ASSERT_TRUE(hs["ok"].GetBool());
    EXPECT_STREQ(hs["item"]["detail"]["headers"]["sec-websocket-protocol"].GetString(), "one, two");
}

TEST_F(LuaWebSocketPeerTest, wrongArgumentsRaiseTheBindingError) {
    ASSERT_TRUE(connect());
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"ws:sendString({})", "error in function 'sendString'."},
        {"ws:registerScriptHandler('f', 1)", "error in function 'registerScriptHandler'."},
        {"ws:unregisterScriptHandler()", "error in function 'unregisterScriptHandler'."},
        {"ge.WebSocket:create()", "error in function 'create'."},
        {"ge.WebSocket.getReadyState(1)", "error in function 'getReadyState'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_NE(run(c.code).find(c.error), std::string::npos) << run(c.code);
    }
}

} // namespace
