// The network module: LuaSocket served from package.preload, its native modules working on
// our Lua state (a loopback TCP exchange, MIME encoding) and its Lua modules compiled in.
#include "LuaTestSupport.h"

#include "LuaNetworkModule.h"

namespace {

using luatest::LuaFixture;

// SetUp registers the module and then closes the ways to a module file: both search paths are
// emptied, and the searchers after the first are wrapped to note the names they are asked for. The
// first searcher is the one that reads package.preload, so a require that it serves leaves
// searched empty. The tests look at the preload table, load modules through require and run a real
// exchange over loopback.
class LuaNetworkModuleTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // 1 means registered; the state test at the end shows 0 for a refusal.
        ASSERT_EQ(ge::registerLuaNetworkModule(L), 1);
        // No file can be found any more: only the preload searcher can serve a module.
        ASSERT_EQ(run(R"(
            package.path = ""
            package.cpath = ""
            searched = {}
            local loaders = package.loaders
            for i = 2, #loaders do
                local original = loaders[i]
                loaders[i] = function(name)
                    searched[#searched + 1] = name
                    return original(name)
                end
            end)"),
                  "");
    }
};

TEST_F(LuaNetworkModuleTest, everyModuleIsPreloaded) {
    const char* const kModules[] = {"socket.core", "mime.core",      "ltn12",       "mime",       "socket.ftp",
                                    "socket.headers", "socket.http", "socket.mbox", "socket.smtp", "socket.tp",
                                    "socket.url", "socket"};
    // Only the presence of a loader function is checked, none is called. The stack is emptied
    // after each name so that it does not grow over the loop.
    for (const char* name : kModules) {
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "preload");
        lua_getfield(L, -1, name);
        EXPECT_TRUE(lua_isfunction(L, -1)) << name;
        lua_settop(L, 0);
    }
}

TEST_F(LuaNetworkModuleTest, requireOfSocketHttpIsServedWithoutLookingForAFile) {
    // socket.http requires further modules itself. searched stays empty only if those come from
    // preload too.
    ASSERT_EQ(run(R"(
        local http = require("socket.http")
        hasRequest = tostring(type(http.request) == "function")
        local url = require("socket.url")
        local parsed = url.parse("http://127.0.0.1:8080/a/b?c=1")
        host, port, path = parsed.host, parsed.port, parsed.path
        searchedCount = #searched)"),
              "");
    EXPECT_EQ(text("hasRequest"), "true");
    EXPECT_EQ(text("host"), "127.0.0.1");
    EXPECT_EQ(text("port"), "8080");
    EXPECT_EQ(text("path"), "/a/b");
    EXPECT_EQ(number("searchedCount"), 0);
}

TEST_F(LuaNetworkModuleTest, nativeModulesRunOnTheEnginesState) {
    // Port 0 lets the system choose a free port, which getsockname then reports. One thread can
    // play both sides because a listening socket queues the connection before accept is called.
    // The timeouts turn a lost message into a failure instead of a hang. The last call lacks its
    // arguments on purpose: the error raised in native code must reach pcall as a string.
    ASSERT_EQ(run(R"(
        local mime = require("mime")
        encoded = mime.b64("hello")
        local socket = require("socket")
        version = socket._VERSION
        local server = assert(socket.bind("127.0.0.1", 0))
        local _, port = server:getsockname()
        server:settimeout(10)
        local client = assert(socket.connect("127.0.0.1", port))
        client:settimeout(10)
        local peer = assert(server:accept())
        peer:settimeout(10)
        assert(client:send("ping\n"))
        received = peer:receive("*l")
        peer:send("pong\n")
        answered = client:receive("*l")
        client:close() peer:close() server:close()
        local ok, err = pcall(socket.connect)
        badCallCaught = tostring(not ok and type(err) == "string"))"),
              "");
    EXPECT_EQ(text("encoded"), "aGVsbG8=");
    // A prefix check: rfind from position 0 can match only at the start, and the version number is
    // left open.
    EXPECT_EQ(text("version").rfind("LuaSocket", 0), 0u);
    EXPECT_EQ(text("received"), "ping");
    EXPECT_EQ(text("answered"), "pong");
    EXPECT_EQ(text("badCallCaught"), "true");
}

// A state fresh from luaL_newstate has no libraries open, so there is no package table to put
// loaders into. Both a null state and such a bare one answer 0.
TEST(LuaNetworkModuleStateTest, stateWithoutPackageIsRefused) {
    lua_State* L = luaL_newstate();
    EXPECT_EQ(ge::registerLuaNetworkModule(nullptr), 0);
    EXPECT_EQ(ge::registerLuaSocketPreload(L), 0);
    lua_close(L);
}

} // namespace
