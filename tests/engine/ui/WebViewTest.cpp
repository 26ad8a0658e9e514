// The web view widget over the device view: the host view's frame from the widget's place,
// made on first need and left alone when nothing moved, the navigation decision (reserved
// script scheme, should-start callback), page end and failure reports, visibility, reload and
// the host view leaving the screen with the widget. Runs on a real Mesa context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/ui/DeviceViewTestSupport.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GEEAGLView.h"
#include "platform/GLViewImpl.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/WebView.h"
#include "platform/host/Window.h"
#include "math/Color.h"
#include "ui/UIWebView.h"
#include "ui/UIWebViewImpl.h"
#include "ui/UIWebViewWrapper.h"

namespace {

using getest::director;
using ge::experimental::ui::WebView;

class WebViewTest : public getest::DeviceViewTestBase {
protected:
    void SetUp() override {
        DeviceViewTestBase::SetUp();
        // The widget's behaviour, with the network's answers given by the test.
        host::Environment::current().webPages = false;
    }
    WebView* makeWebView(float x, float y, float w, float h, ge::Node* parent) {
        WebView* view = WebView::create();
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        view->setAnchorPoint(ge::Vec2::ZERO);
        view->setPosition(ge::Vec2(x, y));
        view->setContentSize(ge::Size(w, h));
        if (parent) parent->addChild(view);
        return view;
    }

    static UIWebViewWrapper* wrapper(WebView* view) { return view->getImpl()->getWrapper(); }
    static host::WebView* hostView(WebView* view) { return wrapper(view)->uiWebView(); }

    std::vector<host::WebView*> webViewsOnGLView() const {
        std::vector<host::WebView*> found;
        for (const auto& child : eagl->subviews()) {
            if (child->isKindOf("WebView")) found.push_back(static_cast<host::WebView*>(child.get()));
        }
        return found;
    }

    static void expectFrame(const host::Rect& frame, double x, double y, double w, double h) {
        EXPECT_NEAR(frame.origin.x, x, 1e-3);
        EXPECT_NEAR(frame.origin.y, y, 1e-3);
        EXPECT_NEAR(frame.size.width, w, 1e-3);
        EXPECT_NEAR(frame.size.height, h, 1e-3);
    }
};

TEST_F(WebViewTest, hostFrameFollowsTheWidgetRectInDevicePoints) {
    struct Case {
        float designScale;
        float parentScale;
        float x, y, w, h;
        double fx, fy, fw, fh;  // expected host frame, top-left origin, points
    };
    // 640 x 960 pixels at content scale 2 = 320 x 480 points.
    const Case cases[] = {
        // Design 640 x 960: one design point is half a device point.
        {1.0f, 1.0f, 100, 200, 200, 100, 50, 330, 100, 50},
        // Design 320 x 480: design and device points agree; top edge 300 -> 480 - 300.
        {2.0f, 1.0f, 100, 200, 200, 100, 100, 180, 200, 100},
        // A parent scaled by 2 at the origin doubles the world rect.
        {2.0f, 2.0f, 10, 20, 50, 40, 20, 360, 100, 80},
        // At the top left corner of the screen.
        {2.0f, 1.0f, 0, 380, 320, 100, 0, 0, 320, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.designScale) + " parent " + std::to_string(c.parentScale));
        makeView(c.designScale);
        ge::Node* parent = ge::Node::create();
        parent->setScale(c.parentScale);
        scene->addChild(parent);
        WebView* view = makeWebView(c.x, c.y, c.w, c.h, parent);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(hostView(view), nullptr);  // nothing made before the first draw
        getest::runFrame();
        ASSERT_NE(hostView(view), nullptr);
        EXPECT_EQ(hostView(view)->superview(), eagl.get());
        expectFrame(hostView(view)->frame(), c.fx, c.fy, c.fw, c.fh);
        TearDown();
        SetUp();
    }
}

TEST_F(WebViewTest, placementRunsOnlyWhenTheTransformChanged) {
    makeView(2.0f);
    WebView* view = makeWebView(100, 200, 200, 100, scene);
    getest::runFrame();
    host::WebView* native = hostView(view);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->frameChangeCount(), 1);

    // Moved behind the widget's back: an unchanged widget does not put it back.
    native->setFrame(host::Rect(1, 2, 3, 4));
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(native->frame(), host::Rect(1, 2, 3, 4));

    // Moving the widget (or an ancestor) places it again at the next draw, not before.
    view->setPosition(ge::Vec2(120, 200));
    EXPECT_EQ(native->frame(), host::Rect(1, 2, 3, 4));
    getest::runFrame();
    expectFrame(native->frame(), 120, 180, 200, 100);

    // The same frame twice touches the host view once.
    const int changes = native->frameChangeCount();
    wrapper(view)->setFrame(5, 6, 7, 8);
    wrapper(view)->setFrame(5, 6, 7, 8);
    EXPECT_EQ(native->frameChangeCount(), changes + 1);
}

TEST_F(WebViewTest, aLoadBeforeTheFirstDrawMakesTheViewAtTheDefaultFrame) {
    makeView(2.0f);
    WebView* view = makeWebView(100, 200, 200, 100, nullptr);
    view->setScalesPageToFit(true);  // before any host view exists: remembered
    view->loadUrl("http://127.0.0.1:1/page");
    host::WebView* native = hostView(view);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->frame(), host::Rect());
    EXPECT_EQ(native->superview(), eagl.get());
    EXPECT_TRUE(native->scalesPageToFit());
    EXPECT_EQ(native->loadedRequests(), std::vector<std::string>{"http://127.0.0.1:1/page"});
    EXPECT_EQ(native->currentRequestURL(), "http://127.0.0.1:1/page");

    scene->addChild(view);
    getest::runFrame();
    expectFrame(native->frame(), 100, 180, 200, 100);
    EXPECT_EQ(webViewsOnGLView().size(), 1u);
}

TEST_F(WebViewTest, navigationDecision) {
    makeView(2.0f);
    WebView* view = makeWebView(0, 0, 100, 100, scene);
    view->loadUrl("http://127.0.0.1:1/start");
    host::WebView* native = hostView(view);
    ASSERT_NE(native, nullptr);

    // Without a should-start callback every navigation proceeds.
    const std::vector<std::string> links = {"https://127.0.0.1:1/a", "about:blank", "custom://x"};
    for (const std::string& link : links) {
        EXPECT_TRUE(native->followLink(link)) << link;
        EXPECT_EQ(native->currentRequestURL(), link);
    }

    // With one, it decides, and hears the widget as sender.
    std::vector<std::string> asked;
    view->setOnShouldStartLoading([&](WebView* sender, const std::string& url) {
        EXPECT_EQ(sender, view);
        asked.push_back(url);
        return url.find("deny") == std::string::npos;
    });
    EXPECT_TRUE(native->followLink("http://127.0.0.1:1/ok"));
    EXPECT_FALSE(native->followLink("http://127.0.0.1:1/deny"));
    EXPECT_EQ(native->currentRequestURL(), "http://127.0.0.1:1/ok");
    EXPECT_EQ(asked, (std::vector<std::string>{"http://127.0.0.1:1/ok", "http://127.0.0.1:1/deny"}));

    // The reserved scheme goes to the script callback, whole, and loads nothing; should-start
    // is not asked. The widget has no script callback, so the call is simply dropped.
    std::vector<std::string> jsCalls;
    wrapper(view)->setJavascriptInterfaceScheme("gejs");
    EXPECT_FALSE(native->followLink("gejs://call?a=1&b=2"));
    EXPECT_EQ(asked.size(), 2u);
    wrapper(view)->onJsCallback = [&](const std::string& url) { jsCalls.push_back(url); };
    EXPECT_FALSE(native->followLink("GEJS://call?a=1"));
    EXPECT_EQ(jsCalls, std::vector<std::string>{"GEJS://call?a=1"});
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(native->currentRequestURL(), "http://127.0.0.1:1/ok");
    // A scheme that only starts like the reserved one is an ordinary navigation.
    EXPECT_TRUE(native->followLink("gejsx://call"));

    // An empty should-start callback clears it again.
    view->setOnShouldStartLoading(nullptr);
    EXPECT_TRUE(native->followLink("http://127.0.0.1:1/deny"));
}

TEST_F(WebViewTest, finishAndFailureReachTheWidgetCallbacks) {
    makeView(2.0f);
    WebView* view = makeWebView(0, 0, 100, 100, scene);
    std::vector<std::string> finished, failed;
    view->setOnDidFinishLoading([&](WebView* sender, const std::string& url) {
        EXPECT_EQ(sender, view);
        finished.push_back(url);
    });
    view->setOnDidFailLoading([&](WebView* sender, const std::string& url) {
        EXPECT_EQ(sender, view);
        failed.push_back(url);
    });
    view->loadUrl("http://127.0.0.1:1/page");
    host::WebView* native = hostView(view);
    EXPECT_TRUE(native->scrollViewBounces());
    native->finishLoad();
    EXPECT_EQ(finished, std::vector<std::string>{"http://127.0.0.1:1/page"});
    EXPECT_FALSE(native->scrollViewBounces());

    // A failure names its URL; one without a URL (a cancelled load) is not reported.
    native->followLink("http://127.0.0.1:1/broken");
    native->failLoad("http://127.0.0.1:1/broken");
    native->failLoad("");
    EXPECT_EQ(failed, std::vector<std::string>{"http://127.0.0.1:1/broken"});

    // Scripts run in the page; reload repeats the current page, the user's last link included.
    view->evaluateJS("document.title='x';");
    EXPECT_EQ(native->evaluatedScripts(), std::vector<std::string>{"document.title='x';"});
    native->followLink("http://127.0.0.1:1/next");
    view->reload();
    EXPECT_EQ(native->reloadCount(), 1);
    EXPECT_EQ(native->startedNavigations().back(), "http://127.0.0.1:1/next");
    EXPECT_EQ(native->currentRequestURL(), "http://127.0.0.1:1/next");
}

TEST_F(WebViewTest, visibilityReachesTheHostViewAndTheViewLeavesWithTheWidget) {
    makeView(2.0f);
    WebView* view = makeWebView(0, 0, 100, 100, scene);
    view->setVisible(false);  // no host view yet: nothing to hide
    view->loadUrl("http://127.0.0.1:1/page");
    host::WebView* native = hostView(view);
    EXPECT_FALSE(native->isHidden());
    view->setVisible(false);
    EXPECT_TRUE(native->isHidden());
    EXPECT_FALSE(view->isVisible());
    view->setVisible(true);
    EXPECT_FALSE(native->isHidden());

    std::weak_ptr<host::View> weak = eagl->subviews().back();
    ASSERT_EQ(weak.lock().get(), native);
    view->removeFromParent();
    getest::runFrame();  // the autorelease pool drains
    EXPECT_TRUE(webViewsOnGLView().empty());
    EXPECT_TRUE(weak.expired());
}

TEST_F(WebViewTest, theViewOptionChangesNothing) {
    makeView(2.0f);
    WebView* view = makeWebView(0, 0, 100, 100, scene);
    const ge::Color4B zero(0, 0, 0, 0);
    view->setViewOption(zero);
    EXPECT_EQ(hostView(view), nullptr);  // makes no host view
    view->setScalesPageToFit(true);
    view->loadUrl("http://127.0.0.1:1/page");
    getest::runFrame();
    host::WebView* native = hostView(view);
    ASSERT_NE(native, nullptr);
    const host::Rect frame = native->frame();
    const int frameChanges = native->frameChangeCount();
    view->setViewOption(zero);
    view->setViewOption(ge::Color4B(255, 255, 255, 255));
    getest::runFrame();
    EXPECT_EQ(native->frame(), frame);
    EXPECT_EQ(native->frameChangeCount(), frameChanges);
    EXPECT_FALSE(native->isHidden());
    EXPECT_TRUE(native->scalesPageToFit());
    EXPECT_EQ(native->startedNavigations(), std::vector<std::string>{"http://127.0.0.1:1/page"});
    EXPECT_TRUE(native->evaluatedScripts().empty());
    EXPECT_TRUE(native->isLoading());
}

TEST_F(WebViewTest, aCloneKeepsTheCallbacksAndGetsItsOwnHostView) {
    makeView(2.0f);
    WebView* view = makeWebView(0, 0, 100, 100, scene);
    int finished = 0;
    view->setOnDidFinishLoading([&](WebView*, const std::string&) { ++finished; });
    view->loadUrl("http://127.0.0.1:1/a");
    auto* copy = dynamic_cast<WebView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getImpl(), view->getImpl());
    copy->loadUrl("http://127.0.0.1:1/b");
    ASSERT_NE(hostView(copy), hostView(view));
    hostView(copy)->finishLoad();
    EXPECT_EQ(finished, 1);
}

} // namespace
