// The web page overlay over the device view: its panel, page frame and buttons, the page's
// host view at the frame's place, the navigation rule (http and https in the view, mail and
// phone links to the system, the rest refused), the scripts after a load, the failure toast,
// refresh, close and the replacement of an open page. Runs on a real Mesa context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "client/base/CommonHelpers.h"
#include "client/settings/CAppSettings.h"
#include "client/support/RoomTestSupport.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/CWebViewLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/ui/DeviceViewTestSupport.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GEEAGLView.h"
#include "platform/GLViewImpl.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/WebView.h"
#include "platform/host/Window.h"
#include "renderer/Texture2D.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIWebView.h"
#include "ui/UIWebViewImpl.h"
#include "ui/UIWebViewWrapper.h"

namespace {

using getest::director;

// The tests open web pages over a 640 x 960 device view and compare two sides of each page: the
// layer node in the scene and the host web view under the GL view. SetUp turns off real page
// loading, so a test plays the network itself by calling followLink, finishLoad and failLoad on
// the host view. openPage shows a page and runs a frame, hostView goes from the layer to its
// native view, and tap turns a design point into a host touch. Closing or replacing a page has to
// clear both sides, which is why nodes and host views are counted separately.
class CWebViewLayerTest : public getest::DeviceViewTestBase {
protected:
    void SetUp() override {
        DeviceViewTestBase::SetUp();
        // The layer's own behaviour, with the network's answers given by the test.
        host::Environment::current().webPages = false;
        // The design area is the view's 640 x 960 pixels.
        makeView();
        // A fatal failure while making the view ends only that call, so the test is stopped here
        // before the metrics and textures need a working view.
        if (HasFatalFailure()) return;
        CAppSettings::GetInstance()->InitScreenMetrics();
        addFrame("bt_close1_nor.png", 60, 40);
        addFrame("bt_close1_press.png", 60, 40);
        addFrame("bt_refresh1_nor.png", 90, 40);
    }
    void TearDown() override {
        DeviceViewTestBase::TearDown();
        // The settings object is a singleton, so the metrics are zeroed to keep this view's size
        // from reaching the next test.
        CAppSettings::GetInstance()->SetScreenMetrics(0, 0, 0, 0, 0, 0);
    }

    static void addFrame(const std::string& name, int w, int h) {
        auto* texture = new ge::Texture2D();
        // Four bytes of 255 per pixel make an opaque white image; a 60 x 40 frame needs 9600 of
        // them.
        const std::vector<unsigned char> pixels(static_cast<size_t>(w * h * 4), 255);
        ASSERT_TRUE(texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, w, h,
                                          ge::Size(static_cast<float>(w), static_cast<float>(h))));
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(
            ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))),
            name);
        // The sprite frame holds its own reference to the texture, so the one from new is given up
        // here.
        texture->release();
    }

    CWebViewLayer* page() const { return dynamic_cast<CWebViewLayer*>(scene->getChildByTag(kWebViewLayerTag)); }

    CWebViewLayer* openPage(const std::string& url) {
        // With no parent node given, the page ends up under the scene, where page() finds it by
        // tag. The last argument turns on scaling to fit; a later test passes 0 and sees it off.
        ShowWebViewLayer(nullptr, url, 1);
        getest::runFrame();
        CWebViewLayer* layer = page();
        // ASSERT cannot be used in a function that returns a value, so a missing layer is reported
        // here and the null goes on to the caller, which has to check it.
        EXPECT_NE(layer, nullptr);
        return layer;
    }

    static host::WebView* hostView(CWebViewLayer* layer) {
        // A null layer or web view gives null and no crash, so the caller's own ASSERT can report
        // it.
        if (!layer || !layer->GetWebView()) return nullptr;
        return layer->GetWebView()->getImpl()->getWrapper()->uiWebView();
    }

    size_t webViewsOnScreen() const {
        size_t n = 0;
        // Counting the host's subviews catches a native view left behind after its node has gone,
        // which a search of the scene would miss.
        for (const auto& child : eagl->subviews()) n += child->isKindOf("WebView") ? 1 : 0;
        return n;
    }

    // The panel's buttons by right edge, in world coordinates.
    static std::vector<ge::ui::Button*> buttons(CWebViewLayer* layer) {
        std::vector<ge::ui::Button*> found;
        // The buttons are siblings of the page frame, so the panel is reached as the frame's
        // parent.
        ge::Node* panel = layer->GetPageFrame()->getParent();
        for (ge::Node* child : panel->getChildren()) {
            if (auto* button = dynamic_cast<ge::ui::Button*>(child)) found.push_back(button);
        }
        return found;
    }

    static ge::Rect worldBox(ge::Node* node) {
        // Two opposite corners are converted and subtracted, so scaling on the way up is included
        // in the size. This holds for nodes that are not rotated.
        const ge::Vec2 lb = node->convertToWorldSpace(ge::Vec2::ZERO);
        const ge::Vec2 rt = node->convertToWorldSpace(ge::Vec2(node->getContentSize().width, node->getContentSize().height));
        return ge::Rect(lb.x, lb.y, rt.x - lb.x, rt.y - lb.y);
    }

    // A tap at a design point through the host view's touches.
    void tap(float x, float y) {
        const ge::Rect& vp = glview->getViewPortRect();
        // The design point is scaled to pixels, moved by the viewport origin and halved into
        // points. The y axis is flipped because the design counts from the bottom and the host
        // from the top. At scale 1 with the viewport at the origin, (430, 20) becomes (215, 470)
        // in a view 960 pixels high.
        const host::Point inView{(x * glview->getScaleX() + vp.origin.x) / 2.0,
                                 (eagl->getHeight() - (y * glview->getScaleY() + vp.origin.y)) / 2.0};
        const host::Point p = eagl->convertPointToView(inView, nullptr);
        // Both calls carry touch id 1, which makes them the start and the end of one touch.
        host::TouchInjector::began({{1, p}}, eagl.get());
        host::TouchInjector::ended({{1, p}});
    }
};

TEST_F(CWebViewLayerTest, pageFillsTheVisibleAreaAboveTheButtonStrip) {
    CWebViewLayer* layer = openPage("http://127.0.0.1:1/sys/protocol/1");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), kOverlayZOrder);
    const ge::Size v = director()->getVisibleSize();
    ASSERT_EQ(v, ge::Size(640, 960));

    const ge::Rect frame = worldBox(layer->GetPageFrame());
    // The bottom 80 units are left for the buttons, so the frame begins at y 80 and is 960 - 80 =
    // 880 high.
    EXPECT_TRUE(frame.equals(ge::Rect(0, 80, 640, 880)));
    EXPECT_TRUE(worldBox(layer->GetWebView()).equals(frame));

    std::vector<ge::ui::Button*> found = buttons(layer);
    ASSERT_EQ(found.size(), 2u);
    std::vector<float> rightEdges;
    for (ge::ui::Button* button : found) {
        const ge::Rect box = worldBox(button);
        EXPECT_EQ(box.origin.y, 0.0f);
        EXPECT_GT(box.size.width, 0.0f);
        rightEdges.push_back(box.getMaxX());
    }
    // The edges are compared in child order: the close button at 590 comes first, the refresh
    // button at 440 second.
    EXPECT_EQ(rightEdges, (std::vector<float>{640 - 50, 640 - 200}));

    // The host view covers the page frame, in points from the top left; pages scale to fit.
    host::WebView* native = hostView(layer);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->superview(), eagl.get());
    // The frame's 640 x 880 pixels are 320 x 440 points. It touches the top of the screen, so its
    // origin from the top left is zero and the button strip lies below it.
    EXPECT_EQ(native->frame(), host::Rect(0, 0, 320, 440));
    EXPECT_TRUE(native->scalesPageToFit());
    EXPECT_EQ(native->loadedRequests(), std::vector<std::string>{"http://127.0.0.1:1/sys/protocol/1"});
}

TEST_F(CWebViewLayerTest, pagesLoadOverHttpOnlyAndOtherSchemesGoToTheSystemOrNowhere) {
    getest::FakeApplication app;
    CWebViewLayer* layer = openPage("http://127.0.0.1:1/start");
    host::WebView* native = hostView(layer);
    ASSERT_NE(native, nullptr);
    // A link either loads in the view, is handed to the system, or does neither; the row with both
    // flags false is a refused link.
    struct Case {
        const char* url;
        bool loads;
        bool opened;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/next", true, false},
        {"https://127.0.0.1:1/secure", true, false},
        {"HTTPS://127.0.0.1:1/upper", true, false},
        {"tel:4001234567", false, true},
        {"mailto:help@example.invalid", false, true},
        {"sms:10086", false, true},
        {"javascript:alert(1)", false, false},
        {"file:///etc/passwd", false, false},
        {"data:text/html,<b>x</b>", false, false},
        {"itms-services://?action=download-manifest", false, false},
        {"no scheme here", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string before = native->currentRequestURL();
        // The list of opened addresses grows over the cases, so each is measured against the count
        // just before it. The third system link, for example, takes it from 2 to 3.
        const size_t opened = host::Application::shared().openedURLs().size();
        EXPECT_EQ(native->followLink(c.url), c.loads);
        EXPECT_EQ(native->currentRequestURL(), c.loads ? std::string(c.url) : before);
        // The size is asserted before back() is called, which must not be done on an empty list.
        ASSERT_EQ(host::Application::shared().openedURLs().size(), opened + (c.opened ? 1 : 0));
        if (c.opened) {
            EXPECT_EQ(host::Application::shared().openedURLs().back(), c.url);
        }
    }
    // Every page stayed in the one view.
    EXPECT_EQ(webViewsOnScreen(), 1u);
}

TEST_F(CWebViewLayerTest, aLoadedPageLosesCalloutAndSelectionAndAFailureToastsAndStays) {
    CWebViewLayer* layer = openPage("http://127.0.0.1:1/page");
    host::WebView* native = hostView(layer);
    ASSERT_NE(native, nullptr);
    native->finishLoad();
    EXPECT_EQ(native->evaluatedScripts(),
              (std::vector<std::string>{"document.documentElement.style.webkitTouchCallout='none';",
                                        "document.documentElement.style.webkitUserSelect='none';"}));
    EXPECT_FALSE(native->scrollViewBounces());
    EXPECT_EQ(layer->getChildByTag(kToastLayerTag), nullptr);

    native->followLink("http://127.0.0.1:1/missing");
    native->failLoad("http://127.0.0.1:1/missing");
    auto* toast = dynamic_cast<CToastLayer*>(layer->getChildByTag(kToastLayerTag));
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->GetText(), "加载失败，请稍后重试");
    EXPECT_EQ(toast->GetBoxOpacity(), 200);
    EXPECT_EQ(toast->GetPosition(), 1);
    // A closed layer goes on the second tick, so four frames are enough to show that the failure
    // did not close the page.
    for (int i = 0; i < 4; ++i) getest::runFrame();
    EXPECT_EQ(page(), layer);
    EXPECT_EQ(webViewsOnScreen(), 1u);
    // No further scripts for a failed page.
    EXPECT_EQ(native->evaluatedScripts().size(), 2u);
}

TEST_F(CWebViewLayerTest, aFailureToastGoesThroughTheOverlaysTheLayerWasHanded) {
    CWebViewLayer* layer = openPage("http://127.0.0.1:1/page");
    roomtest::FakeOverlays overlays;
    layer->SetOverlays(&overlays);
    host::WebView* native = hostView(layer);
    ASSERT_NE(native, nullptr);
    native->failLoad("http://127.0.0.1:1/page");
    ASSERT_EQ(overlays.count("toast"), 1);
    EXPECT_EQ(overlays.last("toast")->node, layer);
    EXPECT_EQ(overlays.last("toast")->text, "加载失败，请稍后重试");
    EXPECT_EQ(layer->getChildByTag(kToastLayerTag), nullptr) << "not the real overlays";
    // The fake is a local and dies when the test ends, while the layer stays in the scene until
    // TearDown, so its pointer is cleared first.
    layer->SetOverlays(nullptr);
}

TEST_F(CWebViewLayerTest, refreshReloadsTheCurrentPageAndCloseTakesTheViewOffTheScreen) {
    CWebViewLayer* layer = openPage("http://127.0.0.1:1/page");
    host::WebView* native = hostView(layer);
    ASSERT_NE(native, nullptr);
    // Following a link first makes the current page differ from the one opened, so the check below
    // can tell a reload of the current page from a return to the first address.
    native->followLink("http://127.0.0.1:1/followed");

    // The refresh button's right edge is 200 from the right, the close button's 50.
    const float buttonY = 20;
    // The x is 430, ten units inside the refresh button's right edge at 440, and y 20 is half the
    // height of the 40-unit frames.
    tap(640 - 200 - 10, buttonY);
    getest::runFrame();
    EXPECT_EQ(native->reloadCount(), 1);
    EXPECT_EQ(native->startedNavigations().back(), "http://127.0.0.1:1/followed");
    tap(640 - 200 - 10, buttonY);
    EXPECT_EQ(native->reloadCount(), 2);
    EXPECT_EQ(page(), layer);

    tap(640 - 50 - 10, buttonY);
    // The close takes effect on the second tick, so two frames are run before the node and the
    // host view are looked for.
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(page(), nullptr);
    EXPECT_EQ(webViewsOnScreen(), 0u);
}

TEST_F(CWebViewLayerTest, aSecondPageReplacesTheFirstAndItsView) {
    CWebViewLayer* first = openPage("http://127.0.0.1:1/a");
    ASSERT_NE(first, nullptr);
    first->retain();  // kept, so that its address cannot come back as the second's
    CWebViewLayer* second = openPage("http://127.0.0.1:1/b");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    size_t pages = 0;
    for (ge::Node* child : scene->getChildren()) pages += child->getTag() == kWebViewLayerTag ? 1 : 0;
    EXPECT_EQ(pages, 1u);
    getest::runFrame();
    EXPECT_EQ(webViewsOnScreen(), 1u);
    EXPECT_EQ(hostView(second)->loadedRequests(), std::vector<std::string>{"http://127.0.0.1:1/b"});

    // Opening again on the same layer keeps one view too.
    second->OpenUrl("http://127.0.0.1:1/c", 0);
    getest::runFrame();
    EXPECT_EQ(webViewsOnScreen(), 1u);
    // Passing 0 as the second argument of OpenUrl turns scaling off on a layer that was opened
    // with it on, so the setting follows each call.
    EXPECT_FALSE(hostView(second)->scalesPageToFit());
    EXPECT_EQ(second->GetUrl(), "http://127.0.0.1:1/c");
}

} // namespace
