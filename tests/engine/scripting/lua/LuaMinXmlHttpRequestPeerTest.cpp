// Script XMLHttpRequest against the HTTP peer: request types and bodies, header merging, the
// response's ready state, status, headers and data by response type, abort, and one send per
// object.
#include <gtest/gtest.h>

#include <string>

#include "LuaMinXmlHttpRequest.h"
#include "network/HttpClient.h"
#include "engine/scripting/lua/LuaTestPeerSupport.h"

namespace {

// A test starts the peer with its routes, makes a request in the global x, lets the script open
// and send it, and then pumps the main thread until the handler has counted a call. Pumping is
// needed because the reply arrives after send has returned. What the script saw is read from Lua
// globals, and what really went over the wire is read from the peer's record. Tests that need no
// reply from the peer leave out startServer.
class LuaMinXmlHttpRequestPeerTest : public luatest::LuaPeerFixture {
protected:
    // The client goes first, while the base fixture is still up, so that no transfer outlives the
    // test and the next one starts with a new client.
    void TearDown() override {
        ge::network::HttpClient::destroyInstance();
        LuaPeerFixture::TearDown();
    }

    // routes is the text of a JSON object and is pasted into the peer's configuration as it
    // stands. Gives false when the peer does not start or the script cannot set base. base ends in
    // a slash, so scripts append the bare route name.
    bool startServer(const std::string& routes) {
        peer = startPeer("update_server.py", {}, R"({"routes": )" + routes + "}");
        if (!peer) return false;
        base = "http://127.0.0.1:" + std::to_string(peer->port()) + "/";
        return run("base = '" + base + "'") == "";
    }

    // A new request in the global x whose handler counts calls and notes the state it saw.
    std::string makeRequest() {
        // The handler reads x when it is called, so seenState and seenStatus are the values of
        // that moment. Setting calls back to 0 lets a test make a second request and wait for
        // calls == 1 again.
        return run(R"(
            calls = 0
            x = ge.XMLHttpRequest:new()
            x:registerScriptHandler(function(arg)
                calls = calls + 1
                seenArg = arg
                seenState = x.readyState
                seenStatus = x.status
            end))");
    }

    // The peer waits up to 20 seconds for a request to this path, so this may be called before the
    // request has arrived. Check for the member request before reading it: a missing member is a
    // failed assertion in rapidjson.
    rapidjson::Document lastRequest(const std::string& path) {
        return ge::test::parseJson(peer->request(R"({"op": "wait", "path": ")" + path + R"(", "timeout": 20})"));
    }

    // Null until startServer has succeeded, so lastRequest needs a started server.
    ge::test::PeerProcess* peer = nullptr;
    std::string base;
};

TEST_F(LuaMinXmlHttpRequestPeerTest, getOfStatus200FillsEverythingTheScriptReads) {
    ASSERT_TRUE(startServer(R"({"plain": {"text": "hello", "contentType": "text/plain", "reason": "OK"}})"));
    ASSERT_EQ(makeRequest(), "");
    // The body is given only to show that a GET drops it: the peer records a body size of 0 below.
    ASSERT_EQ(run("x:open('GET', base .. 'plain') x:send('ignored body')"), "");
    ASSERT_TRUE(pumpUntil("calls == 1"));
    // The handler gets an empty string, not nil, which would read as "nil" here.
    EXPECT_EQ(text("seenArg"), "");
    EXPECT_EQ(number("seenState"), 4);
    EXPECT_EQ(number("seenStatus"), 200);
    EXPECT_EQ(text("x.responseText"), "hello");
    EXPECT_EQ(text("x.response"), "hello");
    // The value is everything after the colon of the header line, with the leading blank and the
    // carriage return still in it. Scripts that compare header values must allow for both.
    EXPECT_EQ(text("x:getResponseHeader('Content-Type')"), " text/plain\r");
    // Header names are matched by exact case, and an unknown name gives nil.
    EXPECT_EQ(text("x:getResponseHeader('content-type')"), "nil");
    EXPECT_EQ(text("x.statusText"), "200 OK\r");
    // The list writes a colon and a blank before the value, which brings its own blank, hence two
    // of them.
    EXPECT_NE(text("x:getAllResponseHeaders()").find("Content-Type:  text/plain\r\n"), std::string::npos);

    auto recorded = lastRequest("plain");
    ASSERT_TRUE(recorded.HasMember("request")) << peer->request(R"({"op": "requests"})");
    EXPECT_STREQ(recorded["request"]["method"].GetString(), "GET");
    EXPECT_EQ(recorded["request"]["bodySize"].GetInt(), 0);
}

TEST_F(LuaMinXmlHttpRequestPeerTest, repeatedHeaderIsJoinedWithACommaAndPostCarriesTheBody) {
    ASSERT_TRUE(startServer(R"({"form": {"text": "ok"}})"));
    ASSERT_EQ(makeRequest(), "");
    // The headers are set before open and must survive it.
    ASSERT_EQ(run("x:setRequestHeader('Accept', 'a') x:setRequestHeader('Accept', 'b') "
                  "x:open('POST', base .. 'form') x:send('k=v&w=1')"),
              "");
    ASSERT_TRUE(pumpUntil("calls == 1"));
    auto recorded = lastRequest("form");
    ASSERT_TRUE(recorded.HasMember("request"));
    std::string accept;
    // Each Accept line adds its value and a semicolon. One joined header gives "a,b;", while two
    // separate lines would give "a;b;".
    for (auto& h : recorded["request"]["headers"].GetArray()) {
        if (std::string(h[0].GetString()) == "Accept") accept += std::string(h[1].GetString()) + ";";
    }
    EXPECT_EQ(accept, "a,b;");
    EXPECT_STREQ(recorded["request"]["method"].GetString(), "POST");
    EXPECT_STREQ(recorded["request"]["body"].GetString(), "k=v&w=1");
}

TEST_F(LuaMinXmlHttpRequestPeerTest, methodOfOtherCaseIsNotTransferredButStillAnswered) {
    ASSERT_TRUE(startServer(R"({})"));
    ASSERT_EQ(makeRequest(), "");
    // Method names are compared by case: 'Post' is not 'POST'. The handler is still called once,
    // so a script that waits for it does not hang.
    ASSERT_EQ(run("x:open('Post', base .. 'nothing') x:send('body')"), "");
    ASSERT_TRUE(pumpUntil("calls == 1"));
    EXPECT_EQ(number("seenState"), 1);
    EXPECT_EQ(number("seenStatus"), 0);
    auto all = ge::test::parseJson(peer->request(R"({"op": "requests"})"));
    ASSERT_TRUE(all.HasMember("requests"));
    // Asks for the whole record, since waiting for one path could not prove that nothing was sent.
    EXPECT_EQ(all["requests"].Size(), 0u);
}

TEST_F(LuaMinXmlHttpRequestPeerTest, otherSuccessCodesLeaveTheRequestOpenWithStatusZero) {
    ASSERT_TRUE(startServer(R"({"empty": {"status": 204, "reason": "No Content"}})"));
    ASSERT_EQ(makeRequest(), "");
    // Type 1 gives a table of bytes for a 200 reply, but here the response stays nil.
    ASSERT_EQ(run("x.responseType = 1 x:open('GET', base .. 'empty') x:send()"), "");
    ASSERT_TRUE(pumpUntil("calls == 1"));
    // A 204 does not move the state on to 4 as a 200 does, and the status stays 0. The script
    // finds the code only in statusText.
    EXPECT_EQ(number("seenState"), 1);
    EXPECT_EQ(number("seenStatus"), 0);
    // The status text is the two tokens after the version: the reason is cut at its blank.
    EXPECT_EQ(text("x.statusText"), "204 No");
    EXPECT_EQ(text("x.response"), "nil");
}

TEST_F(LuaMinXmlHttpRequestPeerTest, responseTypesGiveTextBytesOrNothing) {
    ASSERT_TRUE(startServer(R"({"bytes": {"hex": "00ff41"}, "data.json": {"text": "{\"a\":1}"}})"));
    ASSERT_EQ(makeRequest(), "");
    ASSERT_EQ(run("x.responseType = 1 before = x.response x:open('GET', base .. 'bytes') x:send()"), "");
    EXPECT_EQ(text("before"), "nil");
    ASSERT_TRUE(pumpUntil("calls == 1"));
    // The bytes 00 ff 41 arrive as the numbers 0, 255 and 65, counted from 1 as in Lua tables.
    EXPECT_EQ(text("#x.response .. ':' .. x.response[1] .. ',' .. x.response[2] .. ',' .. x.response[3]"),
              "3:0,255,65");
    // The first byte is zero, so a length of 3 shows that the text is not cut at a zero byte.
    EXPECT_EQ(number("#x.responseText"), 3);

    // An object can be sent only once, so the second transfer needs a new one.
    ASSERT_EQ(makeRequest(), "");
    ASSERT_EQ(run("x:open('GET', base .. 'data.json')"), "");
    // The script set no type: open chose 4 from the ending of the address.
    EXPECT_EQ(number("x.responseType"), 4);
    ASSERT_EQ(run("x:send()"), "");
    ASSERT_TRUE(pumpUntil("calls == 1"));
    // Type 4 still gives the JSON as text; decoding it is left to the script.
    EXPECT_EQ(text("x.response"), "{\"a\":1}");
}

TEST_F(LuaMinXmlHttpRequestPeerTest, jsonSuffixAloneLeavesTheResponseType) {
    // With nothing before the suffix, '.json' keeps the type 2 set earlier, while 'a.json'
    // switches to 4. Nothing is sent, so no server is needed.
    ASSERT_EQ(run("x = ge.XMLHttpRequest:new() x.responseType = 2 x:open('GET', '.json') a = x.responseType "
                  "y = ge.XMLHttpRequest:new() y:open('GET', 'a.json') b = y.responseType"),
              "");
    EXPECT_EQ(number("a"), 2);
    EXPECT_EQ(number("b"), 4);
    EXPECT_EQ(number("x.readyState"), 1);
}

TEST_F(LuaMinXmlHttpRequestPeerTest, abortedRequestCallsNoHandler) {
    ASSERT_TRUE(startServer(R"({"slow": {"text": "late", "delay": 1.0}})"));
    ASSERT_EQ(makeRequest(), "");
    // Send and abort share one chunk, so the main thread cannot handle a reply between them.
    ASSERT_EQ(run("x:open('GET', base .. 'slow') x:send() x:abort()"), "");
    EXPECT_EQ(number("x.readyState"), 0);
    // The request reaches the peer despite the abort: what abort prevents is the delivery of the
    // reply. Waiting here also starts the pause below only after the peer has the request.
    ASSERT_TRUE(lastRequest("slow").HasMember("request"));
    // The reply comes a second later; give it time to arrive and be dropped.
    ge::test::pumpMainThreadFor(2.5);
    EXPECT_EQ(number("calls"), 0);
    EXPECT_EQ(text("x.responseText"), "");
}

TEST_F(LuaMinXmlHttpRequestPeerTest, refusedConnectionSetsTheErrorState) {
    // Nothing listens on this port, so the connection is refused at once and no peer is needed.
    const uint16_t port = ge::test::unusedLoopbackPort();
    ASSERT_EQ(makeRequest(), "");
    ASSERT_EQ(run("x.responseType = 4 x:open('GET', 'http://127.0.0.1:" + std::to_string(port) + "/a') x:send()"), "");
    // A failed transfer also calls the handler; the script recognises it by the status 0 and the
    // empty status text.
    ASSERT_TRUE(pumpUntil("calls == 1"));
    EXPECT_EQ(number("seenState"), 1);
    EXPECT_EQ(number("seenStatus"), 0);
    EXPECT_EQ(text("x.statusText"), "");
    EXPECT_EQ(text("x.response"), "nil");
}

TEST_F(LuaMinXmlHttpRequestPeerTest, usedObjectRefusesASecondOpenOrSend) {
    ASSERT_TRUE(startServer(R"({"once": {"text": "1"}})"));
    ASSERT_EQ(makeRequest(), "");
    ASSERT_EQ(run("x:open('GET', base .. 'once') x:send()"), "");
    // Refused while the first transfer is still under way. The same check after the reply, below,
    // shows that finishing does not make the object usable again.
    EXPECT_NE(run("x:send()").find("XMLHttpRequest object already sent"), std::string::npos);
    EXPECT_NE(run("x:open('GET', base .. 'other')").find("XMLHttpRequest object already sent"), std::string::npos);
    ASSERT_TRUE(pumpUntil("calls == 1"));
    EXPECT_NE(run("x:send()").find("XMLHttpRequest object already sent"), std::string::npos);
    // Leaves time for a second reply, which would raise calls to 2.
    ge::test::pumpMainThreadFor(0.5);
    EXPECT_EQ(number("calls"), 1);
    auto all = ge::test::parseJson(peer->request(R"({"op": "requests"})"));
    EXPECT_EQ(all["requests"].Size(), 1u);
}

TEST_F(LuaMinXmlHttpRequestPeerTest, wrongArgumentCountsRaiseTheirErrors) {
    ASSERT_EQ(run("x = ge.XMLHttpRequest:new()"), "");
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"ge.XMLHttpRequest:new(1)", "XMLHttpRequest has wrong number of arguments: 1, was expecting 0 \n"},
        {"x:open('GET')", "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {"x:setRequestHeader('a')",
         "'setRequestHeader' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
        {"x:getAllResponseHeaders(1)",
         "'getAllResponseHeaders' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
        {"x:getResponseHeader()",
         "'getResponseHeader' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {"x:registerScriptHandler()",
         "'registerScriptHandler' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
        {"x:unregisterScriptHandler(1)",
         "'unregisterScriptHandler' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
        {"ge.XMLHttpRequest.open(42, 'GET', 'u')", "invalid 'self' in function"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The run after the stream operator is evaluated only when the check fails, so a passing
        // case runs its code once.
        EXPECT_NE(run(c.code).find(c.error), std::string::npos) << run(c.code);
    }
    // abort takes an extra argument without an error, unlike the functions above. timeout and
    // withCredentials give back what was written to them.
    ASSERT_EQ(run("x:abort(1) a = x.readyState x.timeout = 5000 x.withCredentials = false "
                  "t = x.timeout w = tostring(x.withCredentials)"),
              "");
    EXPECT_EQ(number("t"), 5000);
    EXPECT_EQ(text("w"), "false");
}

TEST_F(LuaMinXmlHttpRequestPeerTest, unregisteredHandlerIsNotCalled) {
    ASSERT_TRUE(startServer(R"({"u": {"text": "1"}})"));
    ASSERT_EQ(makeRequest(), "");
    ASSERT_EQ(run("x:unregisterScriptHandler() x:open('GET', base .. 'u') x:send()"), "");
    ASSERT_TRUE(lastRequest("u").HasMember("request"));
    // Without a handler calls never changes, so the wait is on the ready state instead.
    ASSERT_TRUE(pumpUntil("x.readyState == 4"));
    EXPECT_EQ(number("calls"), 0);
}

} // namespace
