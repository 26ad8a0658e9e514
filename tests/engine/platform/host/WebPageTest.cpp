// The host web view on the web engine: pages drawn at the view's place in the presented frame,
// scripts changing them, a click on a link asking the delegate, refused and failing addresses,
// a page that never answers, and a web process that dies. The web context is the process's
// one: its processes start with the first page of the test binary.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/DeviceViewTestSupport.h"
#include "platform/host/GLContext.h"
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

} // namespace web_page_test
