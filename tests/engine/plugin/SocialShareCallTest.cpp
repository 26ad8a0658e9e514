// The share protocol, ShareWrapper and the share plugin over the host layer's sharing kit:
// empty maps, the sender check, registration with the configured secrets, outcomes and texts,
// the sheet's content and anchor, and the network indicator.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PluginTestSupport.h"
#include "platform/host/Screen.h"
#include "platform/host/View.h"
#include "platform/host/ViewController.h"
#include "platform/host/Window.h"
#include "platform/host/share/ShareKit.h"
#include "plugin/PluginBridge.h"
#include "plugin/ProtocolShare.h"
#include "plugin/platform/ShareWrapper.h"
#include "plugin/platform/SocialShareCall.h"

namespace {

using ge::plugin::ProtocolShare;
using ge::plugin::SocialShareCall;
using host::share::OutcomeStep;
using host::share::ShareKit;

// Runs the share plugin end to end: share() on the protocol goes down to the SocialShareCall
// object, which opens a sheet in ShareKit, and the outcome travels back through ShareWrapper to a
// listener or callback. ShareKit::records() shows what the kit was given, and scriptOutcome() sets
// what the sheet will answer. That answer comes in a later run-loop pass, so tests call
// runPasses() before they look at results. The kit is registered by configDeveloperInfo from the
// environment's settings, which must therefore be in place first.
class ShareRecorder : public ge::plugin::ShareResultListener {
public:
    void onShareResult(int code, const char* message) override { heard.emplace_back(code, message); }
    std::vector<std::pair<int, std::string>> heard;
};

// These three go into the environment in SetUp. The registration test compares their fingerprints
// with the kit's and searches the log for each of them.
const char kTestAppKey[] = "0123456789ab";
const char kTestWeChatId[] = "wx0123456789abcdef";
const char kTestWeChatSecret[] = "00112233445566778899aabbccddeeff";

class SocialShareCallTest : public plugintest::PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        host::Environment& env = host::Environment::current();
        // Done before any configDeveloperInfo call, since registration reads the settings at that
        // point.
        ASSERT_TRUE(env.set("share_app_key", kTestAppKey, nullptr));
        ASSERT_TRUE(env.set("wechat_app_id", kTestWeChatId, nullptr));
        ASSERT_TRUE(env.set("wechat_app_secret", kTestWeChatSecret, nullptr));
        share = dynamic_cast<ProtocolShare*>(ge::plugin::PluginManager::getInstance()->loadPlugin("SocialShareCall"));
        ASSERT_NE(share, nullptr);
        // The platform object bound to the protocol, borrowed from the bridge's shared pointer: it
        // is usable while the plugin stays loaded and must not be deleted here.
        plugin = dynamic_cast<SocialShareCall*>(ge::plugin::PluginBridge::getPlatformData(share)->obj.get());
        ASSERT_NE(plugin, nullptr);
    }
    // content and content_weixin hold different texts, so a test can tell which one ended up in
    // which part of the sheet.
    ge::plugin::TShareInfo invitation() const {
        return {{"content", "来玩吧"}, {"image", "http://127.0.0.1/sys/SpreadImg/1"}, {"title", "游戏大厅"},
                {"target", "http://127.0.0.1/user/reg/1001"}, {"content_weixin", "微信里来玩吧"}};
    }
    // Called just by the test that checks the sheet's anchor. Without a root view the plugin logs
    // the fact and opens the sheet anyway. The window and controller are members so that they last
    // until the test ends.
    void makeRootView() {
        window = host::Window::create(host::Screen::main().bounds());
        controller = std::make_shared<host::ViewController>();
        controller->setView(host::View::create(host::Screen::main().bounds()));
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
    }

    ProtocolShare* share = nullptr;
    SocialShareCall* plugin = nullptr;
    ShareRecorder recorder;
    std::shared_ptr<host::Window> window;
    std::shared_ptr<host::ViewController> controller;
};

TEST_F(SocialShareCallTest, emptyShareInfoIsLoggedAndToldToTheListener) {
    startCapture();
    // No listener yet: the empty map leaves a log line and nothing else.
    share->share({});
    std::string out = stopCapture();
    EXPECT_EQ(out, "warning: Plugin-x: The Share info of SocialShareCall is empty!\n");

    share->setResultListener(&recorder);
    startCapture();
    share->share({});
    out = stopCapture();
    // With a listener the same mistake also gives code 1 and a text, at once and without a
    // run-loop pass.
    EXPECT_EQ(recorder.heard, (std::vector<std::pair<int, std::string>>{{1, "Share info error"}}));
    EXPECT_NE(out.find("warning: Plugin-x: The Share info of SocialShareCall is empty!\n"), std::string::npos);
    // The kit is never reached, so no sheet may have been counted for either call.
    EXPECT_EQ(ShareKit::records().sheetsShown, 0);
}

TEST_F(SocialShareCallTest, emptyDeveloperInfoNeverReachesThePlugin) {
    startCapture();
    share->configDeveloperInfo({});
    const std::string out = stopCapture();
    EXPECT_EQ(out, "warning: Plugin-x: The developer info is empty for SocialShareCall!\n");
    // Registration happens in the plugin's configDeveloperInfo, so an unregistered kit shows that
    // the empty map stopped in the protocol.
    EXPECT_FALSE(ShareKit::records().registered);
}

TEST_F(SocialShareCallTest, registersWithTheConfiguredSecretsNotTheDictionarys) {
    startCapture();
    // The dictionary's values differ from the environment's, so the fingerprints checked below
    // reveal which source was used.
    share->configDeveloperInfo({{"winxinappid", "wxffffffffffffffff"}, {"winxinsecret", "ffffffffffffffffffffffffffffffff"}});
    // Switched on before sharing, so that lines logged in debug mode are covered by the search at
    // the end.
    plugin->setDebugMode(true);
    share->setResultListener(&recorder);
    share->share(invitation());
    runPasses();
    const std::string out = stopCapture();
    const host::share::Records& r = ShareKit::records();
    EXPECT_TRUE(r.registered);
    // The kit's records hold fingerprints, not the settings, so the expected value goes through
    // the same function.
    EXPECT_EQ(r.appKeyFingerprint, ShareKit::fingerprint(kTestAppKey));
    EXPECT_TRUE(r.weChatConnected);
    EXPECT_EQ(r.weChatAppIdFingerprint, ShareKit::fingerprint(kTestWeChatId));
    EXPECT_EQ(r.weChatSecretFingerprint, ShareKit::fingerprint(kTestWeChatSecret));
    EXPECT_FALSE(r.weChatApiClass.empty());
    EXPECT_TRUE(r.smsConnected);
    // Never in a log line.
    for (const char* secret : {kTestAppKey, kTestWeChatId, kTestWeChatSecret, "ffffffffffffffff"}) {
        // The run of sixteen f's is part of both dictionary values, so that one entry covers the
        // id and the secret together.
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
    }
}

TEST_F(SocialShareCallTest, outcomesGiveTheirTextsAndCancelGivesNothing) {
    struct Case {
        const char* name;
        // The states the kit reports for one sheet, in order.
        std::vector<OutcomeStep> steps;
        std::vector<std::pair<int, std::string>> heard;
        const char* logged;   // the log line: a success is an info line, a failure a warning
    };
    // In the failure case the kit's error {-22, "网络不可用"} becomes the text "分享失败！网络不可用(-22)" with
    // code 1, while a success has the empty error and so ends in "(0)". A begin state is silent,
    // so begin followed by success is heard once, and a cancel produces neither a result nor a log
    // line.
    const Case cases[] = {
        {"success", {{host::share::kStateSuccess, host::share::kTargetWeixinSession, {}}}, {{0, "分享成功！(0)"}},
         "分享成功！(0)\n"},
        {"begin then success",
         {{host::share::kStateBegin, host::share::kTargetWeixinTimeline, {}},
          {host::share::kStateSuccess, host::share::kTargetWeixinTimeline, {}}},
         {{0, "分享成功！(0)"}},
         "分享成功！(0)\n"},
        {"failure", {{host::share::kStateFail, host::share::kTargetSMS, {-22, "网络不可用"}}}, {{1, "分享失败！网络不可用(-22)"}},
         "warning: 分享失败！网络不可用(-22)\n"},
        {"cancel", {{host::share::kStateCancel, host::share::kTargetWeixinFav, {}}}, {}, ""},
    };
    // Any non-empty dictionary will do: its content is not used for registration, but an empty one
    // would be stopped in the protocol.
    share->configDeveloperInfo({{"any", "thing"}});
    share->setResultListener(&recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.heard.clear();
        // Set before share(), which opens the sheet that uses it.
        ShareKit::scriptOutcome(c.steps);
        share->share(invitation());
        EXPECT_TRUE(recorder.heard.empty());  // the sheet reports later
        // Capture starts after share() on purpose: this test has no root view, and the line logged
        // about that while the sheet opens would break the exact comparison below.
        startCapture();
        runPasses();
        const std::string out = stopCapture();
        EXPECT_EQ(recorder.heard, c.heard);
        EXPECT_EQ(out, c.logged);
    }
}

TEST_F(SocialShareCallTest, sharingBeforeRegistrationFailsWithAReason) {
    share->setResultListener(&recorder);
    share->share(invitation());
    runPasses();
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].first, 1);
    // rfind with position 0 tests for a prefix: it returns 0 if the text starts with the failure
    // words and npos otherwise.
    EXPECT_EQ(recorder.heard[0].second.rfind("分享失败！", 0), 0u);
    EXPECT_NE(recorder.heard[0].second.find("not registered"), std::string::npos) << recorder.heard[0].second;

    // Registered without WeChat settings: sharing to WeChat fails, SMS works.
    host::Environment::current().weChatAppSecret.clear();
    share->configDeveloperInfo({{"k", "v"}});
    recorder.heard.clear();
    // Each script applies to the share() that follows it. Both sheets are opened before the run
    // loop runs, and the results arrive in the order of the calls: WeChat fails despite its
    // scripted success, then SMS succeeds.
    ShareKit::scriptOutcome({{host::share::kStateSuccess, host::share::kTargetWeixinSession, {}}});
    share->share(invitation());
    ShareKit::scriptOutcome({{host::share::kStateSuccess, host::share::kTargetSMS, {}}});
    share->share(invitation());
    runPasses();
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[0].first, 1);
    EXPECT_EQ(recorder.heard[1], (std::pair<int, std::string>{0, "分享成功！(0)"}));
}

TEST_F(SocialShareCallTest, contentCarriesTheInvitationAndWeChatUnits) {
    makeRootView();
    share->configDeveloperInfo({{"k", "v"}});
    auto info = invitation();
    share->share(info);
    // Read without running the loop: the content is handed over inside share(), and just the
    // outcome is delayed.
    const host::share::Records& r = ShareKit::records();
    ASSERT_EQ(r.sheetsShown, 1);
    ASSERT_TRUE(r.lastContent);
    const host::share::PublishContent& c = *r.lastContent;
    EXPECT_EQ(c.content, info["content"]);
    // The default text and the description are fixed in the plugin and do not depend on the share
    // info.
    EXPECT_EQ(c.defaultContent, std::string("这仅仅是一条测试信息！"));
    EXPECT_EQ(c.description, std::string("这仅仅是一条测试信息！"));
    EXPECT_EQ(c.title, info["title"]);
    EXPECT_EQ(c.url, info["target"]);
    EXPECT_EQ(c.mediaType, host::share::kMediaTypeNews);
    ASSERT_TRUE(c.image);
    EXPECT_EQ(c.image->url, info["image"]);
    // The session, timeline and favourites units must match one another. They take their text from
    // content_weixin, not content, and share the title, target and image of the main content.
    for (const auto* unit : {&c.sessionUnit, &c.timelineUnit, &c.favUnit}) {
        ASSERT_TRUE(unit->has_value());
        EXPECT_EQ((*unit)->type, host::share::kMediaTypeNews);
        EXPECT_EQ((*unit)->content, info["content_weixin"]);
        EXPECT_EQ((*unit)->title, info["title"]);
        EXPECT_EQ((*unit)->url, info["target"]);
        EXPECT_EQ((*unit)->image, c.image);
        EXPECT_TRUE((*unit)->inheritThumb);
    }
    EXPECT_TRUE(r.lastShareList.empty());
    EXPECT_TRUE(r.lastStatusBarTips);
    // The pad anchor: under the root view, from the bottom edge, half a screen high, arrow up.
    ASSERT_TRUE(r.lastContainer);
    ASSERT_TRUE(r.lastContainer->anchorView());
    const host::Rect screen = host::Screen::main().bounds();
    // The anchor starts where the screen ends. On a 568 by 320 screen its frame would be (0, 320,
    // 568, 160), just below the visible area.
    EXPECT_EQ(r.lastContainer->anchorView()->frame(),
              host::Rect(0, screen.size.height, screen.size.width, screen.size.height / 2));
    EXPECT_EQ(r.lastContainer->arrowDirection(), 1);
    EXPECT_EQ(r.lastContainer->anchorView()->superview(), plugin->getRootView());
}

TEST_F(SocialShareCallTest, missingWeChatTextStillOpensTheSheet) {
    share->configDeveloperInfo({{"k", "v"}});
    share->setResultListener(&recorder);
    auto info = invitation();
    info.erase("content_weixin");
    startCapture();
    share->share(info);
    runPasses();
    const std::string out = stopCapture();
    const host::share::Records& r = ShareKit::records();
    ASSERT_EQ(r.sheetsShown, 1);
    // The missing key leaves the text unset, which is different from an empty string.
    EXPECT_FALSE(r.lastContent->sessionUnit->content.has_value());
    // The outcome is still delivered once, so a missing WeChat text does not count as a failed
    // share.
    EXPECT_EQ(recorder.heard.size(), 1u);
    // No root view in this test: reported, and the sheet opens anyway.
    EXPECT_NE(out.find("Could not find a root view."), std::string::npos);
}

TEST_F(SocialShareCallTest, networkIndicatorIsShownForTheSheetAndRestoredRightAfter) {
    share->configDeveloperInfo({{"k", "v"}});
    // Starting from true matters as much as from false: a plugin that merely switched the
    // indicator off afterwards would pass the first round and fail the second.
    for (bool before : {false, true}) {
        host::Application::shared().setNetworkActivityIndicatorVisible(before);
        share->share(invitation());
        // Taken by the kit while the sheet was opening; by the time share() returns the indicator
        // already has its old value.
        EXPECT_TRUE(ShareKit::records().networkIndicatorWhileShowing);
        EXPECT_EQ(host::Application::shared().isNetworkActivityIndicatorVisible(), before);
    }
}

TEST_F(SocialShareCallTest, resultOfAnUnboundObjectIsOnlyLogged) {
    share->setResultListener(&recorder);
    // Created directly and not by the manager, so the bridge knows no protocol for it.
    auto loose = SocialShareCall::create();
    startCapture();
    ge::plugin::ShareWrapper::onShareResult(loose.get(), 0, "x");
    // The same lookup reached from the kit's side: the plugin's response handler passes its result
    // to the wrapper, which explains the second log line.
    loose->onShareResponse(host::share::kStateSuccess, nullptr, 0);
    const std::string out = stopCapture();
    EXPECT_EQ(plugintest::countOf(out, "warning: Plugin-x: Can't find the native object of the Share plugin\n"), 2) << out;
    EXPECT_TRUE(recorder.heard.empty());
}

TEST_F(SocialShareCallTest, wrapperFallsBackToCallbackThenLogs) {
    std::vector<std::pair<int, std::string>> viaCallback;
    share->setCallback([&](int code, std::string& text) { viaCallback.emplace_back(code, text); });
    // No listener was set, so the result falls through to the callback.
    ge::plugin::ShareWrapper::onShareResult(plugin, 1, "m");
    EXPECT_EQ(viaCallback, (std::vector<std::pair<int, std::string>>{{1, "m"}}));
    share->setCallback(nullptr);
    startCapture();
    // With neither receiver left, the result is dropped with a warning that names the plugin, and
    // the null message does no harm on this path.
    ge::plugin::ShareWrapper::onShareResult(plugin, 0, nullptr);
    const std::string out = stopCapture();
    EXPECT_EQ(out, "warning: Plugin-x: Can't find the listener of plugin SocialShareCall\n");
}

TEST_F(SocialShareCallTest, versions) {
    EXPECT_EQ(plugin->getSDKVersion(), "20130607");
    EXPECT_EQ(plugin->getPluginVersion(), "0.2.0");
}

} // namespace
