// Result routing of the user, social and ads protocols (listener, then callback, then a log
// line; unbound senders only logged), graph-request callbacks and the ad view placement.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PluginTestSupport.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Screen.h"
#include "platform/host/View.h"
#include "platform/host/ViewController.h"
#include "platform/host/Window.h"
#include "plugin/PluginBridge.h"
#include "plugin/ProtocolAds.h"
#include "plugin/ProtocolSocial.h"
#include "plugin/ProtocolUser.h"
#include "plugin/platform/PluginInterfaces.h"
#include "plugin/platform/UserWrapper.h"

namespace {

using ge::plugin::AdsWrapper;
using ge::plugin::SocialWrapper;
using ge::plugin::UserWrapper;
using Heard = std::vector<std::pair<int, std::string>>;

// Checks how results find their receiver when one platform object implements the user, social and
// ads interfaces at once. The tests build protocols on the stack and bind the object to them
// through PluginBridge, without the plugin manager. Each wrapper looks up the protocol bound to
// the sender, so the kind of that protocol decides who hears a result, not the interfaces the
// object has. Request callbacks and build info are static state of the wrappers, so the fixture
// clears them after each test.
class KindPlugin : public host::Object,
                   public ge::plugin::InterfaceUser,
                   public ge::plugin::InterfaceSocial,
                   public ge::plugin::InterfaceAds {
    HOST_DECLARE_CLASS(KindPlugin, host::Object)
public:
    void setDebugMode(bool) override {}
    std::string getSDKVersion() override { return ""; }
    std::string getPluginVersion() override { return ""; }
    void configDeveloperInfo(const ge::ValueMap&) override {}
    void login() override { calls.push_back("login"); }
    void logout() override {}
    bool isLogined() override { return true; }
    std::string getSessionID() override { return "sid"; }
    void submitScore(const std::string& board, long score) override {
        calls.push_back("submitScore:" + board + ":" + std::to_string(score));
    }
    void showLeaderboard(const std::string&) override {}
    void unlockAchievement(const ge::ValueMap&) override {}
    void showAchievements() override {}
    // Records the size of the map and the position, enough to show that both arguments arrive.
    void showAds(const ge::ValueMap& info, int pos) override {
        calls.push_back("showAds:" + std::to_string(info.size()) + ":" + std::to_string(pos));
    }
    void hideAds(const ge::ValueMap&) override {}
    void queryPoints() override {}
    void spendPoints(int) override {}
    // Kept in the object itself, since these tests create it and hold a pointer to it.
    std::vector<std::string> calls;
};

// Serves all three protocols but keeps a separate list for each, so a result sent to the wrong
// kind of listener would show.
class Listeners : public ge::plugin::UserActionListener, public ge::plugin::SocialListener, public ge::plugin::AdsListener {
public:
    void onActionResult(ge::plugin::ProtocolUser* p, int code, const char* m) override {
        user.emplace_back(code, m);
        userPlugin = p;
    }
    void onSocialResult(int code, const char* m) override { social.emplace_back(code, m); }
    void onAdsResult(int code, const char* m) override { ads.emplace_back(code, m); }
    // The parameter hides the member of the same name, so this-> is needed to reach the list.
    void onPlayerGetPoints(ge::plugin::ProtocolAds*, int points) override { this->points.push_back(points); }
    Heard user, social, ads;
    std::vector<int> points;
    ge::plugin::ProtocolUser* userPlugin = nullptr;
};

class UserWrapperTest : public plugintest::PluginFixture {
protected:
    // Callbacks added by a test capture its local variables by reference, so they must not stay
    // registered once the test is over.
    void TearDown() override {
        UserWrapper::clearRequestCallbacks();
        AdsWrapper::setBuildInfo("", "");
        PluginFixture::TearDown();
    }
    // Shared with the bridge after binding; a test can still read calls through its own pointer.
    std::shared_ptr<KindPlugin> object = std::make_shared<KindPlugin>();
};

TEST_F(UserWrapperTest, resultsGoToListenerThenCallbackThenTheLog) {
    ge::plugin::ProtocolUser user;
    user.setPluginName("U");
    ge::plugin::PluginBridge::bindPlatformObject(&user, object, "KindPlugin");
    Listeners listeners;
    Heard viaCallback;

    user.setActionListener(&listeners);
    UserWrapper::onActionResult(object.get(), 0, "in");
    EXPECT_EQ(listeners.user, (Heard{{0, "in"}}));
    EXPECT_EQ(listeners.userPlugin, &user);

    // A null listener removes the old one, which opens the way to the callback.
    user.setActionListener(nullptr);
    user.setCallback([&](int c, std::string& m) { viaCallback.emplace_back(c, m); });
    // The null message reaches the callback as an empty string. Permission results, sent next,
    // take the same route.
    UserWrapper::onActionResult(object.get(), 1, nullptr);
    UserWrapper::onPermissionsResult(object.get(), 2, "p");
    EXPECT_EQ(viaCallback, (Heard{{1, ""}, {2, "p"}}));

    user.setCallback(nullptr);
    startCapture();
    UserWrapper::onActionResult(object.get(), 0, "x");
    const std::string out = stopCapture();
    EXPECT_EQ(out, "warning: Plugin-x: Can't find the listener of plugin U\n");

    // Calls down to the plugin depend on the binding alone and work with neither listener nor
    // callback set.
    user.login();
    EXPECT_EQ(user.getSessionID(), "sid");
    EXPECT_EQ(object->calls, (std::vector<std::string>{"login"}));
}

TEST_F(UserWrapperTest, socialAndAdsResultsNeedTheirOwnKindOfProtocol) {
    ge::plugin::ProtocolSocial social;
    social.setPluginName("S");
    ge::plugin::PluginBridge::bindPlatformObject(&social, object, "KindPlugin");
    Listeners listeners;
    social.setListener(&listeners);
    startCapture();
    SocialWrapper::onSocialResult(object.get(), 0, "ok");
    AdsWrapper::onAdsResult(object.get(), 0, "ad");  // bound to a social protocol: not found
    // Fails like the call above it, which is why the expected log holds the ads line twice,
    // followed by the User line.
    AdsWrapper::onPlayerGetPoints(object.get(), 5);
    UserWrapper::onActionResult(object.get(), 0, "u");
    const std::string out = stopCapture();
    EXPECT_EQ(listeners.social, (Heard{{0, "ok"}}));
    EXPECT_TRUE(listeners.ads.empty());
    EXPECT_EQ(out,
              "warning: Plugin-x: Can't find the native object of the ads plugin\n"
              "warning: Plugin-x: Can't find the native object of the ads plugin\n"
              "warning: Plugin-x: Can't find the native object of the User plugin\n");
    social.submitScore("board", 12);
    EXPECT_EQ(object->calls, (std::vector<std::string>{"submitScore:board:12"}));

    ge::plugin::ProtocolAds ads;
    ge::plugin::PluginBridge::bindPlatformObject(&ads, object, "KindPlugin");  // moves the object
    ads.setAdsListener(&listeners);
    // The same object and the same wrapper call as before now succeed, as the object is bound to
    // an ads protocol.
    AdsWrapper::onAdsResult(object.get(), 1, "shown");
    AdsWrapper::onPlayerGetPoints(object.get(), 7);
    EXPECT_EQ(listeners.ads, (Heard{{1, "shown"}}));
    EXPECT_EQ(listeners.points, (std::vector<int>{7}));
    ads.showAds({{"k", "v"}}, 4);
    EXPECT_EQ(object->calls.back(), "showAds:1:4");
}

TEST_F(UserWrapperTest, graphResultsReachTheCallbackOfTheirIndex) {
    Heard first, second;
    const int a = UserWrapper::addRequestCallback([&](int c, std::string& m) { first.emplace_back(c, m); });
    const int b = UserWrapper::addRequestCallback([&](int c, std::string& m) { second.emplace_back(c, m); });
    // Called in the reverse order of registration, so a wrapper that ignored the index would mix
    // up the two results.
    UserWrapper::onGraphResult(object.get(), 0, "{}", b);
    UserWrapper::onGraphResult(object.get(), 1, "e", a);
    EXPECT_EQ(first, (Heard{{1, "e"}}));
    EXPECT_EQ(second, (Heard{{0, "{}"}}));
    startCapture();
    // Two callbacks are registered, so 9 lies past the end and -1 before the start; both must be
    // logged rather than used as an index.
    UserWrapper::onGraphResult(object.get(), 0, "x", 9);
    UserWrapper::onGraphResult(object.get(), 0, "x", -1);
    const std::string out = stopCapture();
    EXPECT_EQ(plugintest::countOf(out, "warning: Plugin-x: Can't find the request callback"), 2) << out;
}

TEST_F(UserWrapperTest, adViewOriginForEveryPosition) {
    struct Case {
        int position;
        double x, y;
    };
    // A 320 by 50 ad in a 400 by 200 area leaves 80 and 150 free. Centring gives x = 80 / 2 = 40
    // and y = 150 / 2 = 75, and the far edges are x = 80 and y = 150. Positions 1 to 3 lie along
    // the top and 4 to 6 along the bottom, each in the order centre, left, right; other values,
    // such as 0 and 9, mean the middle.
    const Case cases[] = {{1, 40, 0}, {2, 0, 0}, {3, 80, 0}, {4, 40, 150}, {5, 0, 150}, {6, 80, 150}, {0, 40, 75}, {9, 40, 75}};
    for (const Case& c : cases) {
        const host::Point p = AdsWrapper::adViewOrigin({400, 200}, {320, 50}, c.position);
        EXPECT_EQ(p, (host::Point{c.x, c.y})) << c.position;
    }
}

TEST_F(UserWrapperTest, rotationIsRequiredForOldBuildsOrSystems) {
    struct Case {
        const char* platform;
        const char* sdk;
        const char* system;
        bool rotation;
    };
    // Rotation is left out when both the build and the system are new enough: 8.1 and 9.0 pass as
    // build versions, while 7.1 fails on either side. The build version comes from the platform
    // text or, if that is empty, from the SDK name. With both empty it is unknown and counts as
    // old.
    const Case cases[] = {
        {"9.0", "", "9.0", false},
        {"", "iphoneos8.1", "9.0", false},
        {"", "iphoneos7.1", "9.0", true},
        {"9.0", "", "7.1", true},
        {"", "", "9.0", true},
    };
    for (const Case& c : cases) {
        AdsWrapper::setBuildInfo(c.platform, c.sdk);
        host::Environment::current().systemVersion = c.system;
        EXPECT_EQ(AdsWrapper::requireRotation(), c.rotation) << c.platform << c.sdk << c.system;
    }
    AdsWrapper::setBuildInfo("", "iphoneos8.1");
    // The version is what remains of the SDK name after its "iphoneos" prefix.
    EXPECT_EQ(AdsWrapper::buildVersion(), "8.1");
}

TEST_F(UserWrapperTest, adViewGoesUnderTheRootViewControllerOrIsLogged) {
    auto ad = host::View::create(host::Rect(0, 0, 100, 20));
    startCapture();
    AdsWrapper::addAdView(ad, 6);
    const std::string out = stopCapture();
    EXPECT_NE(out.find("warning: Plugin-x: Can't get the UIViewController object"), std::string::npos) << out;
    // Without a root view controller the ad is left unattached, not put somewhere else.
    EXPECT_EQ(ad->superview(), nullptr);

    // Empty build info would call for rotation, as the previous test shows; a new build version
    // keeps the placement below in plain coordinates.
    AdsWrapper::setBuildInfo("9.0", "");
    auto window = host::Window::create(host::Rect(0, 0, 568, 320));
    auto controller = std::make_shared<host::ViewController>();
    controller->setView(host::View::create(host::Rect(0, 0, 568, 320)));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    AdsWrapper::addAdView(ad, 6);
    EXPECT_EQ(ad->superview(), controller->view().get());
    // Position 6 is the bottom right corner: x = 568 - 100 = 468 and y = 320 - 20 = 300, with the
    // ad's size unchanged.
    EXPECT_EQ(ad->frame(), host::Rect(468, 300, 100, 20));
}

} // namespace
