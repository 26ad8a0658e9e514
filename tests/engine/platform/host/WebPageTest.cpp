// The host web view on the web engine: pages drawn at the view's place in the presented frame,
// scripts changing them, a click on a link asking the delegate, keys typed into a page, a large
// page moved by the wheel, a drag and its keys, pages scaled to fit, refused and failing addresses, a page that never answers, and a web process
// that dies. The web context is the process's
// one: its processes start with the first page of the test binary.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/FileTestSupport.h"
#include "engine/ui/DeviceViewTestSupport.h"
#include "platform/host/Application.h"
#include "platform/host/GLContext.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/WebPage.h"
#include "platform/host/WebView.h"

namespace web_page_test {

using host::WebNavigationType;
using Pixel = std::array<uint8_t, 4>;

struct Recorder : host::WebViewDelegate {
    bool shouldStartLoadWithRequest(host::WebView&, const std::string& url, WebNavigationType type) override {
        asked.push_back({url, type});
        return allow;
    }
    void webViewDidFinishLoad(host::WebView& view) override { finished.push_back(view.currentRequestURL()); }
    void didFailLoadWithError(host::WebView&, const host::WebError& error) override {
        auto found = error.userInfo.find(host::kWebErrorFailingURLStringKey);
        failed.push_back(found == error.userInfo.end() ? "" : found->second);
    }
    bool allow = true;
    std::vector<std::pair<std::string, WebNavigationType>> asked;
    std::vector<std::string> finished;
    std::vector<std::string> failed;
};

class WebPageTest : public getest::DeviceViewTestBase {
protected:
    void SetUp() override {
        DeviceViewTestBase::SetUp();
        host::Environment::current().capture = true;
        makeView();  // 320 x 480 points, 640 x 960 pixels
        ASSERT_NE(eagl, nullptr);
        web = host::WebView::create(host::Rect(40, 60, 200, 100));
        web->setContentScaleFactor(2.0);
        web->setDelegate(&recorder);
        eagl->addSubview(web);
    }
    void TearDown() override {
        if (web) {
            web->setDelegate(nullptr);
            web->removeFromSuperview();
            web.reset();
        }
        host::TouchInjector::reset();
        DeviceViewTestBase::TearDown();
    }
    // Passes at the current virtual time until done() (the web engine works in real time).
    // Generous: a loaded machine may take long to start the web process.
    static bool settle(const std::function<bool()>& done, int seconds = 30) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            host::RunLoop::main().advance(0);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The page's own picture at a point of the view.
    Pixel pagePixel(double x, double y) const {
        const host::Image& picture = web->content();
        return picture.pixel(static_cast<int>(x * picture.width / 200), static_cast<int>(y * picture.height / 100));
    }
    bool pageShows(double x, double y, const Pixel& colour) const {
        const Pixel p = pagePixel(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - colour[c]) > 8) return false;
        return true;
    }
    // The presented frame's pixel at a point of the GL view.
    Pixel shown(double x, double y) const {
        return eagl->context()->lastFrame().pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }
    void loadColouredPage(const char* colour, const std::string& body = "") {
        web->loadHTMLString(std::string("<html><body style='margin:0;background:") + colour + "'>" + body +
                                "</body></html>",
                            "http://127.0.0.1:1/page");
        ASSERT_TRUE(settle([&] { return !recorder.finished.empty(); })) << "the page did not finish";
    }

    Recorder recorder;
    std::shared_ptr<host::WebView> web;
};

const Pixel kBlue = {0, 0, 255, 255};
const Pixel kRed = {255, 0, 0, 255};

TEST_F(WebPageTest, thePageIsDrawnAtTheViewsPlaceAndScriptsChangeIt) {
    // The engine started ahead (as a client does at launch) serves the page.
    ASSERT_TRUE(host::WebPage::startEngine());
    ASSERT_TRUE(host::WebPage::startEngine());
    loadColouredPage("#0000ff");
    ASSERT_TRUE(settle([&] { return pageShows(100, 50, kBlue); }));
    getest::runFrame();
    EXPECT_EQ(shown(50, 70), kBlue);
    EXPECT_EQ(shown(230, 150), kBlue);
    EXPECT_EQ(shown(30, 70)[2], 0);   // left of the view: the GL picture
    EXPECT_EQ(shown(100, 170)[2], 0);  // below it

    web->stringByEvaluatingJavaScriptFromString("document.body.style.background = '#ff0000';");
    ASSERT_TRUE(settle([&] { return pageShows(100, 50, kRed); }));
    getest::runFrame();
    EXPECT_EQ(shown(140, 110), kRed);
    EXPECT_EQ(recorder.failed, std::vector<std::string>{});
}

TEST_F(WebPageTest, aClickOnALinkAsksTheDelegateAndFollowsWhenAllowed) {
    // The whole page is one link to a page nobody serves, so following it fails (port 2: the
    // engine refuses to connect to a few low ports, 1 among them).
    loadColouredPage("#ffffff",
                     "<a href='http://127.0.0.1:2/next' style='display:block;width:100vw;height:100vh'>next</a>");
    ASSERT_TRUE(settle([&] { return !web->content().empty(); }));
    recorder.asked.clear();
    struct Case {
        bool allow;
        std::vector<std::string> failed;
    };
    const Case cases[] = {{false, {}}, {true, {"http://127.0.0.1:2/next"}}};
    uintptr_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allow);
        recorder.allow = c.allow;
        recorder.asked.clear();
        host::TouchInjector::began({{id, {140, 110}}});
        host::TouchInjector::ended({{id, {140, 110}}});
        ++id;
        ASSERT_TRUE(settle([&] { return !recorder.asked.empty(); })) << "the click did not navigate";
        EXPECT_EQ(recorder.asked.front().first, "http://127.0.0.1:2/next");
        EXPECT_EQ(recorder.asked.front().second, WebNavigationType::LinkClicked);
        if (c.allow) ASSERT_TRUE(settle([&] { return !recorder.failed.empty(); }));
        else settle([] { return false; }, 1);  // a second for a load that must not come
        EXPECT_EQ(recorder.failed, c.failed);
    }
}

TEST_F(WebPageTest, keysTypedAfterATouchOnThePageGoToItsFocusedInput) {
    // The page is one text input; it turns blue once it holds exactly the text typed below.
    loadColouredPage("#ffffff",
                     "<input style='position:absolute;left:0;top:0;width:100vw;height:100vh;border:0;"
                     "background:#ff0000' oninput=\"this.style.background = this.value == 'Hi \\u597d!' ? "
                     "'#0000ff' : '#ff0000'\">");
    ASSERT_TRUE(settle([&] { return pageShows(100, 50, kRed); }));
    std::vector<int> toEngine;
    host::Application::shared().setKeyHandler(
        [&](const host::Application::KeyEvent& key) { toEngine.push_back(key.keyCode); });

    host::KeyInjector::press('x', "x");  // before the page has focus: the engine's
    EXPECT_EQ(toEngine, (std::vector<int>{'x', 'x'}));
    host::TouchInjector::began({{1, {140, 110}}});
    host::TouchInjector::ended({{1, {140, 110}}});
    EXPECT_TRUE(web->isFirstResponder());
    toEngine.clear();
    struct Key {
        bool down;
        int code;
        std::string text;
    };
    // Text typed, then selected whole with Control+A (its text a control character, so it goes
    // as the key) and typed over: a capital under Shift, a space, text an input method commits
    // (a key down alone), a wrong key taken back with Backspace.
    const Key keys[] = {
        {true, 'z', "z"}, {false, 'z', ""}, {true, host::kKeyControl, ""}, {true, 'a', "\x01"},
        {false, 'a', ""}, {false, host::kKeyControl, ""}, {true, host::kKeyShift, ""}, {true, 'h', "H"},
        {false, 'h', ""}, {false, host::kKeyShift, ""}, {true, 'i', "i"}, {false, 'i', ""},
        {true, host::kKeySpace, " "}, {false, host::kKeySpace, ""}, {true, 0, "\u597d"}, {true, 'q', "q"},
        {false, 'q', ""}, {true, host::kKeyBackspace, "\b"}, {false, host::kKeyBackspace, ""},
        {true, '1', "!"}, {false, '1', ""},
    };
    for (const Key& key : keys) {
        if (key.down) host::KeyInjector::keyDown(key.code, key.text);
        else host::KeyInjector::keyUp(key.code);
    }
    EXPECT_TRUE(settle([&] { return pageShows(100, 50, kBlue); })) << "the input does not hold the text typed";
    EXPECT_EQ(toEngine, std::vector<int>{});
    host::KeyInjector::press(host::kKeyEscape);  // the back key stays the engine's
    EXPECT_EQ(toEngine, (std::vector<int>{host::kKeyEscape, host::kKeyEscape}));
    // A view that left its window takes no more keys.
    web->removeFromSuperview();
    toEngine.clear();
    host::KeyInjector::press('y', "y");
    EXPECT_EQ(toEngine, (std::vector<int>{'y', 'y'}));
    host::Application::shared().setKeyHandler(nullptr);
}

// A page larger than the view both ways moves as a desktop user moves it: the wheel under the
// pointer (both axes), a drag as a finger's swipe (which clicks nothing, where a tap does), and
// the page's own keys once a touch gave it the focus.
TEST_F(WebPageTest, aLargePageScrollsByTheWheelADragAndItsKeys) {
    const Pixel kGreen = {0, 255, 0, 255}, kYellow = {255, 255, 0, 255};
    // One link over the whole page (nobody serves it): a click asks the delegate.
    loadColouredPage("#0000ff",
                     "<a href='http://127.0.0.1:2/next' style='display:block;position:relative;width:1000px;"
                     "height:4000px'>"
                     "<div style='position:absolute;left:0;top:0;width:200px;height:100px;background:#ff0000'></div>"
                     "<div style='position:absolute;left:200px;top:0;width:800px;height:100px;background:#ffff00'></div>"
                     "<div style='position:absolute;left:0;top:300px;width:1000px;height:3700px;background:#00ff00'></div>"
                     "</a>");
    ASSERT_TRUE(settle([&] { return pageShows(5, 5, kRed); }));
    recorder.asked.clear();
    const host::Point overThePage{140, 110};  // the view's centre in the window

    // The wheel: five notches right, back left, then three down (48 pixels a notch).
    EXPECT_TRUE(host::TouchInjector::wheel(overThePage, 5, 0));
    EXPECT_TRUE(settle([&] { return pageShows(5, 5, kYellow); })) << "the wheel did not move the page right";
    EXPECT_TRUE(host::TouchInjector::wheel(overThePage, -5, 0));
    EXPECT_TRUE(settle([&] { return pageShows(5, 5, kRed); })) << "the wheel did not move the page back";
    EXPECT_TRUE(host::TouchInjector::wheel(overThePage, 0, 3));
    EXPECT_TRUE(settle([&] { return pageShows(5, 5, kBlue); })) << "the wheel did not move the page down";
    // Outside the view the wheel finds no page.
    EXPECT_FALSE(host::TouchInjector::wheel({10, 10}, 0, 3));

    // A drag upwards by 80 points carries the content with it (144 + 80: green from view y 76).
    host::TouchInjector::began({{7, {140, 150}}});
    for (double y : {140.0, 120.0, 100.0, 70.0}) host::TouchInjector::moved({{7, {140, y}}});
    host::TouchInjector::ended({{7, {140, 70}}});
    EXPECT_TRUE(settle([&] { return pageShows(5, 80, kGreen) && pageShows(5, 70, kBlue); }))
        << "the drag did not scroll the page with it";
    settle([] { return false; }, 1);  // a second for a click that must not come
    EXPECT_TRUE(recorder.asked.empty()) << "the drag clicked the link";

    // A tap without moving is still a click, and gives the page the focus.
    recorder.allow = false;
    host::TouchInjector::began({{8, overThePage}});
    host::TouchInjector::ended({{8, overThePage}});
    EXPECT_TRUE(settle([&] { return !recorder.asked.empty(); })) << "the tap did not click";
    EXPECT_TRUE(web->isFirstResponder());

    // The page's keys, each from the top: PageDown, Space, and the arrow down four times; End
    // and Home; and in a field the arrows stay the field's.
    const struct {
        const char* name;
        int code;
        const char* text;
        int presses;
    } keys[] = {{"PageDown", host::kKeyPageDown, "", 1}, {"Space", host::kKeySpace, " ", 1},
                {"Down", host::kKeyDown, "", 4}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        host::TouchInjector::wheel(overThePage, 0, -100);
        ASSERT_TRUE(settle([&] { return pageShows(5, 50, kRed); })) << "the wheel did not bring the top back";
        for (int i = 0; i < key.presses; ++i) host::KeyInjector::press(key.code, key.text);
        EXPECT_TRUE(settle([&] { return pageShows(5, 50, kBlue); })) << "the key did not move the page";
        // Space's scroll is animated: the next move waits for it to end.
        EXPECT_TRUE(settle([&] {
            const Pixel before = pagePixel(5, 95);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            settle([&] { return std::chrono::steady_clock::now() > until; });
            return pagePixel(5, 95) == before;
        }));
    }
    host::KeyInjector::press(host::kKeyEnd);
    EXPECT_TRUE(settle([&] { return pageShows(5, 50, kGreen); })) << "End did not reach the page's end";
    host::KeyInjector::press(host::kKeyHome);
    EXPECT_TRUE(settle([&] { return pageShows(5, 50, kRed); })) << "Home did not reach the top";
}

TEST_F(WebPageTest, aPageWiderThanTheViewIsZoomedOutToItsWidthWhenScaledToFit) {
    // A page of a block of the given CSS width, red its left half and blue its right, on white.
    struct Case {
        bool fit;
        int blockWidth;
        double x;  // a point of the view, at half its height
        Pixel shows;
    };
    const Pixel kWhite = {255, 255, 255, 255};
    const Case cases[] = {
        {false, 800, 150, kRed},   // laid out at the view's width: only the block's left quarter shows
        {true, 800, 150, kBlue},   // the whole block in the view's 200 points
        {true, 800, 50, kRed},
        {true, 100, 75, kBlue},    // a narrow page is not blown up
        {true, 100, 150, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fit) + " " + std::to_string(c.blockWidth) + " " + std::to_string(c.x));
        web->setScalesPageToFit(c.fit);
        recorder.finished.clear();
        const std::string half = std::to_string(c.blockWidth / 2);
        loadColouredPage("#ffffff", "<div style='display:flex;width:" + std::to_string(c.blockWidth) +
                                        "px;height:100vh'><div style='width:" + half +
                                        "px;background:#ff0000'></div><div style='width:" + half +
                                        "px;background:#0000ff'></div></div>");
        EXPECT_TRUE(settle([&] { return pageShows(c.x, 50, c.shows); }, 10)) << "shows " << int(pagePixel(c.x, 50)[0])
                                                                            << "," << int(pagePixel(c.x, 50)[2]);
    }
}

TEST_F(WebPageTest, addressesOutsideTheRulesAreRefusedWithAFailure) {
    struct Case {
        std::string url;
        bool asked;   // the delegate hears of it
        bool failed;  // and a did-fail follows
    };
    const Case cases[] = {
        {"http://example.com/page", true, true},
        {"http://127.0.0.1.example.com/page", true, true},
        {"http://user@127.0.0.1/page", true, true},
        {"ftp://127.0.0.1/page", true, true},
        {"file:///etc/passwd", true, true},
        {"tel:10086", false, false},  // no telephone here: only a log line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        recorder = Recorder();
        web->loadRequest(c.url);
        host::RunLoop::main().advance(0);
        EXPECT_EQ(recorder.asked.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(recorder.failed, c.failed ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
    const std::string allowed[] = {"https://example.com/", "http://127.0.0.1:8080/x", "HTTP://127.0.0.1/",
                                   "about:blank"};
    for (const std::string& url : allowed) EXPECT_TRUE(host::WebView::isAllowedPageAddress(url)) << url;
    // What the log may show of an address: never its path or query, which may hold a credential.
    EXPECT_EQ(host::WebView::addressForLog("https://user:pw@127.0.0.1:8/match/rank?password=abc"),
              "https://127.0.0.1:8/...");
    EXPECT_EQ(host::WebView::addressForLog("tel:10086"), "tel:");
    EXPECT_EQ(web->page() != nullptr, false);  // none of those loads needed the engine
}

TEST_F(WebPageTest, aPageThatNeverAnswersFailsAtTheTimeLimit) {
    // A listening socket that never accepts: the connection stands, no reply comes.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/silent";

    web->loadRequest(url);
    settle([] { return false; }, 1);
    EXPECT_TRUE(recorder.failed.empty());
    host::RunLoop::main().advance(host::WebPage::kLoadTimeLimit + 1);
    EXPECT_TRUE(settle([&] { return !recorder.failed.empty(); }));
    EXPECT_EQ(recorder.failed, std::vector<std::string>{url});
    EXPECT_TRUE(recorder.finished.empty());
    ::close(listener);

    // The view goes on: the next page loads.
    loadColouredPage("#0000ff");
    EXPECT_TRUE(settle([&] { return pageShows(100, 50, kBlue); }));
}

TEST_F(WebPageTest, aWebProcessThatDiesFailsTheLoadAndTheNextLoadStartsAnother) {
    loadColouredPage("#ff0000");
    ASSERT_NE(web->page(), nullptr);
    recorder.failed.clear();
    web->page()->endProcessForTesting();
    EXPECT_TRUE(settle([&] { return !recorder.failed.empty(); }));
    EXPECT_EQ(recorder.failed, std::vector<std::string>{"http://127.0.0.1:1/page"});
    recorder.finished.clear();
    loadColouredPage("#0000ff");
    EXPECT_TRUE(settle([&] { return pageShows(100, 50, kBlue); }));
}

// A process seen in /proc: its pid and its start time, which a later process given the same pid
// would not share.
struct ProcessId {
    int pid = 0;
    unsigned long long started = 0;
    std::string name;
};

// The fields of /proc/<pid>/stat after the name: state, parent, ..., start time; false when gone.
bool readProcess(int pid, char* state, int* parent, ProcessId* id) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return false;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    fields >> *state >> *parent;
    for (int i = 0; i < 16; ++i) fields >> field;  // pgrp .. nice, up to the start time
    id->pid = pid;
    id->name = line.substr(open + 1, close - open - 1);
    return static_cast<bool>(fields >> id->started);
}

std::vector<ProcessId> childrenOf(int parent) {
    std::vector<ProcessId> children;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        const int pid = std::atoi(entry->d_name);
        char state = 0;
        int ppid = 0;
        ProcessId id;
        if (pid > 0 && readProcess(pid, &state, &ppid, &id) && ppid == parent && state != 'Z') children.push_back(id);
    }
    if (proc) ::closedir(proc);
    return children;
}

bool stillRuns(const ProcessId& id) {
    char state = 0;
    int parent = 0;
    ProcessId now;
    return readProcess(id.pid, &state, &parent, &now) && now.started == id.started && state != 'Z' && state != 'X';
}

enum class Ending { Exit, Terminate, Kill, Segfault };

// Tests that end the process: the client's web processes do not outlive it.
using WebProcessDeathTest = WebPageTest;

// Where the dying child lists its web processes (inherited from the test that starts it).
const char* const kWebProcessListFolder = "GE_TEST_WEB_PROCESS_LIST";

// The dying client: a page shown, its web processes listed, then the end asked for. An exit code
// of 3 says the page never showed.
[[noreturn]] void showAPageListItsProcessesAndEnd(host::WebView& web, Recorder& recorder, Ending ending,
                                                 const std::string& list) {
    web.loadHTMLString("<html><body style='background:#0000ff'></body></html>", "http://127.0.0.1:1/page");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (web.content().empty() || recorder.finished.empty()) {
        if (std::chrono::steady_clock::now() > until) std::_Exit(3);
        host::RunLoop::main().advance(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        std::ofstream out(list);
        for (const ProcessId& child : childrenOf(::getpid()))
            out << child.pid << ' ' << child.started << ' ' << child.name << '\n';
    }
    switch (ending) {
    case Ending::Exit: std::exit(0);
    case Ending::Terminate:
        // The client's own handling: the run loop stops, and the process exits orderly.
        host::RunLoop::main().installSignalHandlers();
        std::raise(SIGTERM);
        for (int i = 0; i < 1000 && !host::RunLoop::main().stopRequested(); ++i) host::RunLoop::main().advance(0);
        std::exit(host::RunLoop::main().stopRequested() ? 128 + SIGTERM : 4);
    case Ending::Kill: std::raise(SIGKILL); break;
    case Ending::Segfault: {
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGSEGV, SIG_DFL);  // a sanitizer's report would turn the crash into an exit
        std::raise(SIGSEGV);
        break;
    }
    }
    std::_Exit(5);
}

// What the dying client listed: each is gone (or a zombie) within a few seconds.
void expectNoneOutlivesTheClient(const std::string& list) {
    std::vector<ProcessId> listed;
    std::ifstream in(list);
    for (ProcessId id; in >> id.pid >> id.started >> id.name;) listed.push_back(id);
    EXPECT_FALSE(listed.empty()) << "the client listed no web process";
    auto running = [&] {
        std::vector<ProcessId> left;
        for (const ProcessId& id : listed)
            if (stillRuns(id)) left.push_back(id);
        return left;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!running().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const ProcessId& left : running()) {
        ADD_FAILURE() << left.name << " (" << left.pid << ") outlived the client";
        ::kill(left.pid, SIGKILL);
    }
}

TEST_F(WebProcessDeathTest, noWebProcessOutlivesTheClientHoweverItEnds) {
    // Each dying client is this test run anew in a process of its own, so it starts its own web
    // processes whatever this process has started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool dyingChild = std::getenv(kWebProcessListFolder) != nullptr;
    std::unique_ptr<ge_test::TempDir> lists;
    if (!dyingChild) {
        lists = std::make_unique<ge_test::TempDir>();
        ::setenv(kWebProcessListFolder, lists->path().c_str(), 1);
    }
    const std::string folder = std::getenv(kWebProcessListFolder);
    struct Case {
        const char* name;
        Ending ending;
        std::function<bool(int)> ended;
    };
    const Case cases[] = {
        {"exit", Ending::Exit, testing::ExitedWithCode(0)},
        {"sigterm", Ending::Terminate, testing::ExitedWithCode(128 + SIGTERM)},
        {"sigkill", Ending::Kill, testing::KilledBySignal(SIGKILL)},
        {"sigsegv", Ending::Segfault, testing::KilledBySignal(SIGSEGV)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string list = folder + c.name;
        EXPECT_EXIT(showAPageListItsProcessesAndEnd(*web, recorder, c.ending, list), c.ended, "");
        if (!dyingChild) expectNoneOutlivesTheClient(list);
    }
    ::unsetenv(kWebProcessListFolder);
}

} // namespace web_page_test
