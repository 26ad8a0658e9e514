// The console's engine commands against a running director: the test thread is the main
// thread and runs frames while the client waits, so the handed-over work really crosses threads.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/Console.h"
#include "engine/base/ConsoleTestSupport.h"
#include "engine/base/DirectorTestSupport.h"

namespace {

using getest::ConsoleClient;
using getest::withZero;

// The console sends this after a command, which makes it the marker for the end of a reply; it
// carries no newline.
const std::string kPrompt = "> ";

struct RecordedTouch {
    // 'b' for begin, 'm' for move, 'e' for end, as passed by the three handlers of
    // TouchRecordingView.
    char phase;
    intptr_t id;
    float x;
    float y;
};

// Overrides the touch handlers to store what arrives instead of dispatching it, so a test can
// compare the exact sequence the console produced.
class TouchRecordingView : public getest::FakeGLView {
public:
    static TouchRecordingView* create() {
        auto* view = new TouchRecordingView();
        view->setFrameSize(960, 640);
        view->autorelease();
        return view;
    }
    void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        record('b', num, ids, xs, ys);
    }
    void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        record('m', num, ids, xs, ys);
    }
    void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) override {
        record('e', num, ids, xs, ys);
    }
    std::vector<RecordedTouch> touches;

private:
    void record(char phase, int num, const intptr_t ids[], const float xs[], const float ys[]) {
        // A call with several touches is flattened into one entry per touch, so touches.size()
        // counts touches and not handler calls.
        for (int i = 0; i < num; ++i) touches.push_back({phase, ids[i], xs[i], ys[i]});
    }
};

class ConsoleCommandsTest : public getest::DirectorTestBase {
protected:
    // The view and the scene are in place and two frames have run before the console starts
    // listening, so no command can reach a half-prepared director.
    void SetUp() override {
        DirectorTestBase::SetUp();
        view = TouchRecordingView::create();
        getest::director()->setOpenGLView(view);
        getest::director()->runWithScene(ge::Scene::create());
        getest::runFrame();
        getest::runFrame();
        console = ge::Director::getInstance()->getConsole();
        int fd = getest::consoleListenLoopback(&port);
        ASSERT_TRUE(console->listenOnFileDescriptor(fd));
        client = std::make_unique<ConsoleClient>(port);
        // Reading the greeting shows that the console accepted the client, and it removes that
        // prompt from the stream. Left unread, it would be taken as the end of the first command's
        // reply.
        ASSERT_EQ(client->readBytes(2), kPrompt);
    }
    // Takes things down in reverse: the client disconnects, the console stops, and then the base
    // class cleans up. console is still null if SetUp failed before fetching it.
    void TearDown() override {
        client.reset();
        if (console) console->stop();
        DirectorTestBase::TearDown();
    }
    // Sends the line and reads until the reply ends with suffix, running frames meanwhile.
    std::string ask(const std::string& line, const std::string& suffix) {
        // The returned text includes the suffix. Getting it back shows that the console answered,
        // not that work handed to the main thread has run; for that, tests follow up with
        // runFramesUntil.
        EXPECT_TRUE(client->send(line));
        return client->readUntil(suffix, 10.0, [] { getest::director()->mainLoop(); });
    }
    // Runs frames until the predicate holds (or a generous time passes).
    template <class Predicate>
    bool runFramesUntil(Predicate done) {
        // A steady clock keeps the ten-second limit independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) getest::runFrame();
        // The predicate is asked once more, so the result tells success from a timeout. It is
        // called repeatedly and should have no side effects.
        return done();
    }

    // The fixture does not delete view or console, which are plain pointers; client is the one
    // member it owns.
    TouchRecordingView* view = nullptr;
    ge::Console* console = nullptr;
    int port = 0;
    std::unique_ptr<ConsoleClient> client;
};

TEST_F(ConsoleCommandsTest, fixedRepliesByTheTable) {
    // An empty reply means that the command prints nothing but the prompt. The 'flush' messages
    // for texture and fileutils have no final newline, so there the prompt follows on the same
    // line.
    struct Case {
        const char* line;
        std::string reply;
        size_t size;  // of the reply without the prompt; 0: not checked
    } cases[] = {
        {"projection 2D\n", "Unsupported argument: '2D'. Supported arguments: '2d' or '3d'\n", 0},
        {"texture x\n", "Unsupported argument: 'x'. Supported arguments: 'flush' or nothing", 0},
        {"fileutils x\n", "Unsupported argument: 'x'. Supported arguments: 'flush' or nothing", 0},
        {"touch tap 100\n", "touch: invalid arguments.\n", 26},
        {"touch tap a b\n", "touch: invalid arguments.\n", 26},
        {"touch tap 1 2 3\n", "touch: invalid arguments.\n", 26},
        {"touch swipe 0 0 10\n", "touch: invalid arguments.\n", 26},
        {"touch pinch 1 2\n", "", 0},
        {"director nosuch\n", "", 0},
        {"director\n", "", 0},
    };
    for (const Case& c : cases) {
        std::string got = ask(c.line, kPrompt);
        // Comparing the whole text, and not searching in it, also catches extra output such as a
        // second prompt.
        EXPECT_EQ(got, c.reply + kPrompt) << c.line;
        if (c.size) {
            // This checks the literal in the table itself: "touch: invalid arguments." is 25
            // characters and the newline makes 26.
            EXPECT_EQ(c.reply.size(), c.size);
        }
    }
    std::string directorHelp = ask("director help\n", "earlier\n" + kPrompt);
    // The two added bytes are the prompt, so the help text itself must be 329 bytes long.
    EXPECT_EQ(directorHelp.size(), 329u + 2u);
    EXPECT_EQ(ask("director -h\n", kPrompt), directorHelp);
    std::string touchHelp = ask("touch help\n", "(x2,y2).\n" + kPrompt);
    EXPECT_EQ(touchHelp.size(), 132u + 2u);
    EXPECT_EQ(touchHelp.compare(0, 27, "available touch directives:"), 0);
}

TEST_F(ConsoleCommandsTest, reportsReadOnTheMainThreadArriveBeforeTheConsolePrompt) {
    EXPECT_EQ(ask("fps\n", kPrompt), "FPS is: off\n" + kPrompt);
    // The test thread is the main thread, so it may change the director directly between commands;
    // the next report has to show the new state.
    ge::Director::getInstance()->setDisplayStats(true);
    EXPECT_EQ(ask("fps\n", kPrompt), "FPS is: on\n" + kPrompt);
    ge::Director::getInstance()->setDisplayStats(false);

    ge::Director::getInstance()->setProjection(ge::Director::Projection::_2D);
    EXPECT_EQ(ask("projection\n", kPrompt), "Current projection: 2d\n" + kPrompt);

    view->setDesignResolutionSize(480, 320, 2);
    std::string report = ask("resolution\n", kPrompt);
    EXPECT_NE(report.find("\t480 x 320 (design resolution)\nResolution Policy: 2\n"), std::string::npos) << report;
    EXPECT_EQ(report.compare(0, 13, "Window Size:\n"), 0) << report;
}

TEST_F(ConsoleCommandsTest, settingsActOnTheMainThread) {
    ask("resolution 1024 768 2\n", kPrompt);
    // The prompt can arrive before the setting is applied, so the test runs frames until the width
    // changes and checks the other values after that.
    ASSERT_TRUE(runFramesUntil([&] { return view->getDesignResolutionSize().width == 1024; }));
    EXPECT_EQ(view->getDesignResolutionSize().height, 768);
    EXPECT_EQ(view->getResolutionPolicy(), 2);

    // Height 0: the view ignores it; a later full setting still lands, so the first was seen.
    ask("resolution 1024\n", kPrompt);
    ask("resolution 800 600 1\n", kPrompt);
    ASSERT_TRUE(runFramesUntil([&] { return view->getDesignResolutionSize().width == 800; }));
    EXPECT_EQ(view->getResolutionPolicy(), 1);

    ask("fps on\n", kPrompt);
    EXPECT_TRUE(runFramesUntil([] { return ge::Director::getInstance()->isDisplayStats(); }));
    ask("projection 2d\n", kPrompt);
    EXPECT_TRUE(runFramesUntil(
        [] { return ge::Director::getInstance()->getProjection() == ge::Director::Projection::_2D; }));
}

TEST_F(ConsoleCommandsTest, textureReportFollowsThePromptAndEndsWithItsOwn) {
    // Uses send and not ask, because ask would run frames while it waits and the order of prompt
    // and report could no longer be seen.
    ASSERT_TRUE(client->send("texture\n"));
    // The console's prompt comes before any frame runs.
    EXPECT_EQ(client->readBytes(2), kPrompt);
    // Frames run from here on. The report comes from the main thread and brings a prompt of its
    // own, so this exchange holds two prompts in all.
    std::string report = client->readUntil(kPrompt, 10.0, [] { getest::director()->mainLoop(); });
    EXPECT_NE(report.find("TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n"), std::string::npos)
        << report;
    EXPECT_TRUE(ConsoleClient::endsWith(report, "MB)\n" + kPrompt)) << report;
}

TEST_F(ConsoleCommandsTest, aReportForAClientThatLeftNeverReachesTheNextOneOnItsSocket) {
    ASSERT_TRUE(client->send("texture\n"));
    EXPECT_EQ(client->readBytes(2), kPrompt);  // parsed; the report waits for a frame
    client.reset();
    // The console drops the closed client within a pass or two; the next one is accepted on the
    // socket number it had.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ConsoleClient next(port);
    ASSERT_EQ(next.readBytes(2), kPrompt);
    // These frames give the waiting report its chance to run. Half a second without a byte shows
    // that it was dropped rather than sent to whoever now holds the socket.
    EXPECT_EQ(next.readFor(0.5, [] { getest::director()->mainLoop(); }), "");
    ASSERT_TRUE(next.send("texture\n"));
    std::string own = next.readUntil("MB)\n" + kPrompt, 10.0, [] { getest::director()->mainLoop(); });
    // The new client's own command still works in the usual order, with the console's prompt first
    // and the report after it.
    EXPECT_EQ(own.compare(0, 2, kPrompt), 0) << own;
    EXPECT_TRUE(ConsoleClient::endsWith(own, "MB)\n" + kPrompt)) << own;
}

// The expected listing, written from the tree as the test sees it.
int consoleTestTree(ge::Node* node, int depth, std::string* out) {
    *out += std::string(static_cast<size_t>(depth), '-') + " " + node->getDescription() + "\n";
    // Each call counts its own node plus everything below it, so a child with one grandchild
    // returns 2. Lines are added parent first, with one dash per level: the scene's line starts
    // with a space, a grandchild's with two dashes.
    int count = 1;
    for (ge::Node* child : node->getChildren()) count += consoleTestTree(child, depth + 1, out);
    return count;
}

TEST_F(ConsoleCommandsTest, sceneGraphListsTheRunningSceneByDepth) {
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    ge::Node* child = ge::Node::create();
    child->setTag(7);
    ge::Node* grandchild = ge::Node::create();
    grandchild->setTag(8);
    child->addChild(grandchild);
    scene->addChild(child);
    std::string listing;
    const int total = consoleTestTree(scene, 0, &listing);
    // Scene, child and grandchild make three; it is a lower bound because the scene may hold other
    // nodes already.
    ASSERT_GE(total, 3);
    // Tests the helper before relying on it: the depth marks are spelled out by hand here, so a
    // mistake in the recursion cannot cancel out against the console's listing.
    EXPECT_NE(listing.find("\n- " + child->getDescription() + "\n-- " + grandchild->getDescription() + "\n"),
              std::string::npos);

    ASSERT_TRUE(client->send("scenegraph\n"));
    EXPECT_EQ(client->readBytes(2), kPrompt);
    const std::string expected = "\n" + listing + "Total Nodes: " + std::to_string(total) + "\n" + kPrompt;
    // Waiting for the total line together with the prompt keeps the read from ending early at a ">
    // " somewhere inside the listing.
    std::string report = client->readUntil("Total Nodes: " + std::to_string(total) + "\n" + kPrompt, 10.0,
                                           [] { getest::director()->mainLoop(); });
    EXPECT_EQ(report, expected);
}

TEST_F(ConsoleCommandsTest, tapGivesOneBeginAndOneEndWithTheSameId) {
    ask("touch tap 100 200\n", kPrompt);
    // Waits for at least two touches and then requires exactly two, so a surplus touch delivered
    // in the same frames fails the test.
    ASSERT_TRUE(runFramesUntil([&] { return view->touches.size() >= 2; }));
    ASSERT_EQ(view->touches.size(), 2u);
    EXPECT_EQ(view->touches[0].phase, 'b');
    EXPECT_EQ(view->touches[1].phase, 'e');
    for (const RecordedTouch& t : view->touches) {
        EXPECT_EQ(t.x, 100);
        EXPECT_EQ(t.y, 200);
        EXPECT_EQ(t.id, view->touches[0].id);
    }
}

TEST_F(ConsoleCommandsTest, swipeStepsOneUnitAlongTheLongerAxis) {
    // moves lists the steps between the end points. From x = 0 to 10 there are nine of them, and
    // begin and end bring the expected count to eleven.
    struct Case {
        const char* line;
        std::vector<std::pair<float, float>> moves;
    } cases[] = {
        {"touch swipe 0 0 10 0\n", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {"touch swipe 5 5 5 1\n", {{5, 4}, {5, 3}, {5, 2}}},
        // The shorter axis steps by dy / dx with the shrinking dx: 1/3, then 1/2.
        {"touch swipe 3 0 0 1\n", {{2, 1.0f / 3}, {1, 1.0f / 3 + 0.5f}}},
    };
    for (const Case& c : cases) {
        // The view lives through all the cases, so touches of the previous swipe would otherwise
        // satisfy the wait at once.
        view->touches.clear();
        ask(c.line, kPrompt);
        const size_t count = c.moves.size() + 2;
        ASSERT_TRUE(runFramesUntil([&] { return view->touches.size() >= count; })) << c.line;
        ASSERT_EQ(view->touches.size(), count) << c.line;
        EXPECT_EQ(view->touches.front().phase, 'b');
        EXPECT_EQ(view->touches.back().phase, 'e');
        for (size_t i = 0; i < c.moves.size(); ++i) {
            // Entry 0 is the begin, hence the offset of one.
            const RecordedTouch& t = view->touches[i + 1];
            EXPECT_EQ(t.phase, 'm') << c.line << i;
            // The expected fractions are sums of rounded steps, so the comparison allows for float
            // rounding.
            EXPECT_FLOAT_EQ(t.x, c.moves[i].first) << c.line << i;
            EXPECT_FLOAT_EQ(t.y, c.moves[i].second) << c.line << i;
            EXPECT_EQ(t.id, view->touches.front().id);
        }
    }
    // Still holds the last case, the swipe from (3, 0) to (0, 1). Its moves reach y = 1/3 and then
    // 1/3 + 1/2, about 0.83, yet the end must be exactly the requested target.
    const RecordedTouch& end = view->touches.back();
    EXPECT_EQ(end.x, 0);
    EXPECT_EQ(end.y, 1);
}

TEST_F(ConsoleCommandsTest, directorStartAfterStopTakesEffect) {
    ask("director stop\n", kPrompt);
    // The stop has to be seen before the start is sent; otherwise the final check could pass on a
    // director that never stopped.
    ASSERT_TRUE(runFramesUntil([] { return getest::director()->isAnimationStopped(); }));
    // While stopped, reports still come back and the animation can be started again.
    std::string report = ask("fps\n", kPrompt);
    EXPECT_EQ(report, "FPS is: off\n" + kPrompt);
    ask("director start\n", kPrompt);
    EXPECT_TRUE(runFramesUntil([] { return !getest::director()->isAnimationStopped(); }));

    ask("director pause\n", kPrompt);
    // Waiting for the pause gives the last check its meaning, because a director that ignored both
    // commands would also report that it is not paused.
    EXPECT_TRUE(runFramesUntil([] { return ge::Director::getInstance()->isPaused(); }));
    ask("director resume\n", kPrompt);
    EXPECT_TRUE(runFramesUntil([] { return !ge::Director::getInstance()->isPaused(); }));
}

} // namespace
