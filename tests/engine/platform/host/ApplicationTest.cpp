// The shared application: life-cycle injection, openURL, and ApplicationMain's road.
#include <gtest/gtest.h>

#include <thread>

#include "HostFixture.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/DisplayLink.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Window.h"

using host::Application;

namespace {

// Drives the shared application in two ways: by calling its life-cycle methods directly, and by
// running ApplicationMain with a delegate named by a string. TestController writes each callback
// into the CallLog that gCallLog points to, and the tests compare that list with the expected
// order. The class registry outlives a single test, so TestController is unregistered before the
// base fixture tears down.
class ApplicationTest : public HostFixture {
protected:
    void TearDown() override {
        host::ClassRegistry::unregisterClass("TestController");
        HostFixture::TearDown();
    }
};

// allOnMain stays false once a call has come from another thread. There is no lock, so the log
// relies on the delegate being called on one thread at a time.
struct CallLog {
    std::vector<std::string> calls;
    bool allOnMain = true;
    void add(const char* c) {
        calls.push_back(c);
        allOnMain = allOnMain && host::isMainThread();
    }
};

// The registry's factory takes no arguments, so the delegate finds its log here. It points to a
// local of the running test and must be set before the first callback.
CallLog* gCallLog = nullptr;

class TestController : public host::ApplicationDelegate {
    HOST_DECLARE_CLASS(TestController, ApplicationDelegate)
public:
    bool didFinishLaunching(Application& app) override {
        gCallLog->add("launch");
        window = host::Window::create(host::Rect(0, 0, 568, 320));
        window->makeKeyAndVisible();
        app.setStatusBarHidden(true);
        link = host::DisplayLink::create([](host::DisplayLink&) { gCallLog->add("frame"); });
        // The callback runs on every second frame, so ten frames give five "frame" entries.
        link->setFrameInterval(2);
        link->addToRunLoop();
        return true;
    }
    void willResignActive(Application&) override { gCallLog->add("resign"); }
    void didBecomeActive(Application&) override { gCallLog->add("active"); }
    void didEnterBackground(Application&) override { gCallLog->add("background"); }
    void willEnterForeground(Application&) override { gCallLog->add("foreground"); }
    void didReceiveMemoryWarning(Application&) override { gCallLog->add("memory"); }
    void willTerminate(Application&) override {
        gCallLog->add("terminate");
        // link is null when the delegate is set directly and didFinishLaunching never ran, as in
        // the first test.
        if (link) link->invalidate();
    }
    std::shared_ptr<host::Window> window;
    std::shared_ptr<host::DisplayLink> link;
};

void registerTestController() {
    host::ClassRegistry::registerClass("TestController", [] { return std::make_shared<TestController>(); });
}

TEST_F(ApplicationTest, lifeCycleInjectionCallsTheDelegateInOrderOnTheMainThread) {
    CallLog log;
    gCallLog = &log;
    auto& app = Application::shared();
    app.setDelegate(std::make_shared<TestController>());
    std::vector<std::string> posted;
    int me = 0;
    // Only two of the notifications are observed, so posted ends with two entries although the
    // delegate hears five calls.
    for (const char* n : {host::kApplicationWillResignActiveNotification,
                          host::kApplicationDidEnterBackgroundNotification})
        host::NotificationCenter::defaultCenter().addObserver(
            &me, n, nullptr, [&](const host::Notification& note) { posted.push_back(note.name); });
    app.resignActive();
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), host::ApplicationState::Background);
    // From another thread the calls are handed to the main thread.
    std::thread other([&] {
        app.enterForeground();
        app.becomeActive();
        app.memoryWarning();
    });
    other.join();
    // The thread has finished, yet only "resign" and "background" are logged: its three calls wait
    // in the main run loop until runUntilIdle runs them, in the order they were made.
    EXPECT_EQ(log.calls.size(), 2u);
    host::RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"resign", "background", "foreground", "active", "memory"}));
    EXPECT_TRUE(log.allOnMain);
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(app.applicationState(), host::ApplicationState::Active);
    app.willTerminate();
    // A second termination must not reach the delegate again.
    app.willTerminate();
    EXPECT_EQ(log.calls.back(), "terminate");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "terminate"), 1);
    gCallLog = nullptr;
}

TEST_F(ApplicationTest, openURLOnlyRecordsAndAnswersAsConfigured) {
    auto& app = Application::shared();
    EXPECT_TRUE(app.openURL("https://example.invalid/a"));
    // The setting changes only the answer; the refused URL is still recorded, character for
    // character.
    host::Environment::current().openURLAnswer = false;
    EXPECT_FALSE(app.openURL("tel:123; rm -rf /"));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.invalid/a", "tel:123; rm -rf /"}));
}

TEST_F(ApplicationTest, applicationMainLaunchesRunsFramesAndTerminates) {
    CallLog log;
    gCallLog = &log;
    registerTestController();
    // The frame limit makes ApplicationMain return by itself. The delegate must be registered
    // first, since it is created from its name.
    const char* argv[] = {"plaza", "--virtual-clock", "--run-frames", "10"};
    EXPECT_EQ(host::ApplicationMain(4, const_cast<char**>(argv), "TestController"), 0);
    std::vector<std::string> expected{"launch", "active"};
    for (int i = 0; i < 5; ++i) expected.push_back("frame");
    expected.push_back("terminate");
    EXPECT_EQ(log.calls, expected);
    // The delegate's willTerminate invalidates its link, so none may remain active.
    EXPECT_EQ(host::DisplayLink::activeCount(), 0);
    gCallLog = nullptr;
}

TEST_F(ApplicationTest, applicationMainFailsForAnUnregisteredDelegate) {
    const char* argv[] = {"plaza", "--virtual-clock", "--run-frames", "1"};
    EXPECT_EQ(host::ApplicationMain(4, const_cast<char**>(argv), "NoSuchController"), 1);
}

TEST_F(ApplicationTest, registryMakesRegisteredClassesOnlyAndAnswersSelectors) {
    EXPECT_FALSE(host::ClassRegistry::lookUp("libevil.so"));
    EXPECT_EQ(host::ClassRegistry::create("NoSuchClass"), nullptr);
    auto link = host::ClassRegistry::create("CADisplayLink");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isKindOf("DisplayLink"));
    EXPECT_TRUE(link->respondsTo("invalidate"));
    EXPECT_FALSE(link->respondsTo("setDebugMode:"));
    // TestController defines no such method: the answer to respondsTo comes from the selector list
    // given at registration.
    host::ClassRegistry::registerClass("TestController", [] { return std::make_shared<TestController>(); },
                                       {"setDebugMode:"});
    auto c = host::ClassRegistry::create("TestController");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->respondsTo("setDebugMode:"));
    // The object comes back through a general base pointer, so the cast shows it is still a usable
    // delegate.
    EXPECT_NE(std::dynamic_pointer_cast<host::ApplicationDelegate>(c), nullptr);
}

} // namespace
