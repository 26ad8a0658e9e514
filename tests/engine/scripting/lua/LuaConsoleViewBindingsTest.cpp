// The debug console's script commands over a loopback client, replies only to its clients, the
// platform test, the view's touches, unprojection and the layer multiplexer, from Lua.
#include "LuaManualBindingsSupport.h"

#include <sys/socket.h>

#include <chrono>

#include "2d/node/Camera.h"
#include "2d/node/LayerMultiplex.h"
#include "base/Console.h"
#include "base/Scheduler.h"
#include "engine/base/ConsoleTestSupport.h"
#include "platform/Application.h"

namespace {

// Drives the debug console, the platform query, the view, the camera and the layer multiplexer
// through Lua chunks and checks the results from C++. Tests that need a console call startConsole,
// which publishes it to scripts and returns the port for a client. Script commands queue their
// calls for the main thread, so a test has to drain the scheduler itself before a handler runs.
class LuaConsoleViewBindingsTest : public luatest::ManualBindingsFixture {
protected:
    void TearDown() override {
        // Null in tests that never called startConsole. The console stops serving before its
        // reference is given up, and both come before the base teardown.
        if (console) {
            console->stop();
            console->release();
        }
        ManualBindingsFixture::TearDown();
    }

    // A console serving a loopback port, as the script global "console".
    int startConsole() {
        // The reference from new belongs to the fixture and is given back in TearDown.
        console = new ge::Console();
        setGlobal("console", console, "ge.Console");
        int port = 0;
        const int fd = getest::consoleListenLoopback(&port);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(console->listenOnFileDescriptor(fd));
        return port;
    }

    // A zero time step is enough to run the functions queued for the main thread. It is static so
    // that it can be passed as a plain callback to readUntil.
    static void drainMainThreadQueue() { ge::Director::getInstance()->getScheduler()->update(0); }

    ge::Console* console = nullptr;
};

TEST_F(LuaConsoleViewBindingsTest, aScriptCommandIsListedAndRunsOnTheMainThreadWithItsArguments) {
    const int port = startConsole();
    ASSERT_EQ(run("console:addCommand({name = 'hello', help = 'says hi'}, function(fd, args)\n"
                  "  gotFd, gotArgs = fd, args\n"
                  "  console:send(fd, 'x')\n"
                  "end)"),
              "");
    getest::ConsoleClient client(port);
    ASSERT_TRUE(client.connected());
    // The greeting's prompt is consumed first; otherwise the next wait for "> " would end on it,
    // before the help listing.
    client.readUntil("> ");
    ASSERT_TRUE(client.send("help\n"));
    const std::string listing = client.readUntil("> ");
    EXPECT_NE(listing.find("\thello\t\t\tsays hi\n"), std::string::npos) << listing;

    ASSERT_TRUE(client.send("hello a b\n"));
    // The console thread only queues the call: nothing runs until the main thread drains.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(run("assert(gotArgs == nil)"), "");
    // The drain callback runs the queued handler on this thread while the client waits; without it
    // the handler's 'x' would never be sent.
    const std::string reply = client.readUntil("x", 10.0, drainMainThreadQueue);
    EXPECT_TRUE(getest::ConsoleClient::endsWith(reply, "x")) << reply;
    // The arguments arrive as one string without the command name: "hello a b" gives 'a b'.
    EXPECT_EQ(run("assert(gotArgs == 'a b' and type(gotFd) == 'number')"), "");
    client.closeNow();

    const std::string error = run("console:addCommand({name = 'x'})");
    EXPECT_TRUE(endsWith(error, "ge.Console:addCommand has wrong number of arguments: 1, was expecting 2")) << error;
}

// Only a client of the console is written to: any other socket a script names stays silent.
TEST_F(LuaConsoleViewBindingsTest, sendWritesOnlyToTheConsolesClientsAndWaitWithATextReturnsAtOnce) {
    startConsole();
    // One end is named to the script as an open descriptor that is no console client; whatever was
    // written to it could be read at the other end.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    lua_pushnumber(L, pair[0]);
    lua_setglobal(L, "other");
    // A foreign descriptor, a descriptor that is no number and a text that is a table are all
    // ignored without a Lua error.
    ASSERT_EQ(run("console:send(other, 'y') console:send('x', 'y') console:send(other, {})"), "");
    char byte = 0;
    // With nothing queued, a non-blocking read returns -1 at once; a leaked 'y' would make it
    // return 1.
    EXPECT_EQ(recv(pair[1], &byte, 1, MSG_DONTWAIT), -1);
    close(pair[0]);
    close(pair[1]);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run("console:wait('x') console:wait(0)"), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const std::string error = run("console:wait()");
    EXPECT_TRUE(endsWith(error, "ge.Console:wait has wrong number of arguments: 0, was expecting 1")) << error;
}

class PlatformApplication : public getest::FakeApplication {
public:
    Platform getTargetPlatform() override { return platform; }
    Platform platform = Platform::OS_IPHONE;
};

// The application's end takes the script engine with it, so it ends with the test body.
TEST_F(LuaConsoleViewBindingsTest, isIOS64bitHoldsForThePhoneAndThePadOnly) {
    // This has to run before the application below is constructed, as it checks the answer given
    // without one.
    ASSERT_EQ(run("assert(ge.Application:isIOS64bit() == false)"), "") << "no application: false";
    PlatformApplication application;
    const std::pair<int, bool> cases[] = {{4, true}, {5, true}, {2, false}};
    for (const auto& c : cases) {
        application.platform = static_cast<ge::ApplicationProtocol::Platform>(c.first);
        ASSERT_EQ(run("answer = ge.Application:isIOS64bit()"), "");
        lua_getglobal(L, "answer");
        // The type is checked by itself because lua_toboolean also turns nil into 0, so a missing
        // answer would pass the false case.
        EXPECT_TRUE(lua_isboolean(L, -1));
        EXPECT_EQ(lua_toboolean(L, -1) != 0, c.second) << c.first;
        lua_settop(L, 0);
    }
}

TEST_F(LuaConsoleViewBindingsTest, theViewsTouchesAndTheCamerasUnprojection) {
    // The touches are left down while the script asks, so that the view still holds both; they are
    // ended afterwards.
    touch(Phase::Began, {{1, 10, 20}, {2, 30, 40}});
    ASSERT_EQ(run("touches = ge.Director:getInstance():getOpenGLView():getAllTouches()"), "");
    EXPECT_EQ(run("assert(#touches == 2 and tolua.type(touches[1]) == 'ge.Touch' and tolua.type(touches[2]) == 'ge.Touch')"),
              "");
    touch(Phase::Ended, {{1, 10, 20}, {2, 30, 40}});

    ge::Camera* camera = ge::Camera::createOrthographic(480, 320, 1, 1000);
    setGlobal("camera", camera, "ge.Camera");
    // The second call passes a string as the source point. It returns no values at all, so the
    // table around it stays empty.
    ASSERT_EQ(run("p = camera:unproject({width = 480, height = 320}, {x = 240, y = 160, z = 0}, {x = 0, y = 0, z = 0})\n"
                  "none = {camera:unproject({width = 480, height = 320}, 'x', {x = 0, y = 0, z = 0})}"),
              "");
    ge::Vec3 expected;
    const ge::Vec3 source(240, 160, 0);
    // The expected point comes from the engine's own call with the same inputs, so the test
    // compares the binding with the engine and not with fixed numbers.
    camera->unproject(ge::Size(480, 320), &source, &expected);
    EXPECT_EQ(run("assert(type(p) == 'table' and #none == 0)"), "");
    ASSERT_EQ(run("px, py, pz = p.x, p.y, p.z"), "");
    EXPECT_FLOAT_EQ(number("px"), expected.x);
    EXPECT_FLOAT_EQ(number("py"), expected.y);
    EXPECT_FLOAT_EQ(number("pz"), expected.z);
    const std::string error = run("camera:unproject({width = 1, height = 1})");
    EXPECT_TRUE(endsWith(error, "ge.Camera:unproject has wrong number of arguments: 1, was expecting 3 \n")) << error;
}

TEST_F(LuaConsoleViewBindingsTest, aMultiplexerTakesTheLayersAmongItsArguments) {
    // The nil in the middle must not end the argument list: of the six arguments just a and b are
    // layers, so the count is 2, with b at index 1.
    ASSERT_EQ(run("a, b = ge.Layer:create(), ge.Layer:create()\n"
                  "m = ge.LayerMultiplex:create(a, nil, 3, 'x', ge.Node:create(), b)"),
              "");
    auto* multiplex = objectGlobal<ge::LayerMultiplex>("m", "ge.LayerMultiplex");
    ASSERT_NE(multiplex, nullptr);
    ASSERT_EQ(multiplex->getLayerCount(), 2u);
    EXPECT_EQ(multiplex->getLayerAt(0), objectGlobal<ge::Layer>("a", "ge.Layer"));
    EXPECT_EQ(multiplex->getLayerAt(1), objectGlobal<ge::Layer>("b", "ge.Layer"));
    // Unlike the plain node above, which is skipped, a Director among the arguments raises an
    // error.
    const std::string foreign = run("ge.LayerMultiplex:create(ge.Layer:create(), ge.Director:getInstance())");
    EXPECT_TRUE(endsWith(foreign, "error in tolua_ge_LayerMultiplex_create \n")) << foreign;
    const std::string error = run("ge.LayerMultiplex:create()");
    EXPECT_TRUE(endsWith(error, "ge.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n")) << error;
}

} // namespace
