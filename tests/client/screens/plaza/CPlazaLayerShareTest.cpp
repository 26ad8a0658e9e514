// The plaza's share invitation through a fake share plugin registered as "SocialShareCall": the
// plugin set up on the plaza's first tick, the invitation's maps, the outcome box, and a plugin
// that does not load.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "client/support/PlazaFixture.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Object.h"
#include "plugin/PluginManager.h"
#include "plugin/platform/BuiltinPlugins.h"
#include "plugin/platform/PluginInterfaces.h"
#include "plugin/platform/ShareWrapper.h"
#include "ui/UIButton.h"

namespace {

using Map = std::map<std::string, std::string>;

// Keeps what the plugin was handed after a call has returned. The fixture owns the log, and the
// fake plugin reaches it through g_shareLog because its registered factory takes no arguments. The
// plaza sets the plugin up, a click or Share() sends a map, and onShareResult carries the outcome
// back to the plaza. Calls are appended in order, so a vector's size is also the number of calls.
struct FakeShareLog {
    std::vector<Map> configs;
    std::vector<Map> shares;
    std::vector<bool> debug;
    // Not owned: it is the address the fake notes in its constructor, used to send a result as if
    // the plugin had reported it.
    const host::Object* object = nullptr;
};
// The fake dereferences this without a check, so it has to be set before the plugin class is
// instantiated.
FakeShareLog* g_shareLog = nullptr;

// Turns values into text with asString, so a number and a string that read the same compare equal
// in the tests.
Map plain(const ge::ValueMap& dict) {
    Map out;
    for (const auto& pair : dict) out[pair.first] = pair.second.asString();
    return out;
}

class FakeShareObject : public host::Object, public ge::plugin::InterfaceShare {
    HOST_DECLARE_CLASS(FakeShareObject, host::Object)
public:
    FakeShareObject() { g_shareLog->object = this; }
    void setDebugMode(bool on) override { g_shareLog->debug.push_back(on); }
    std::string getSDKVersion() override { return "t"; }
    std::string getPluginVersion() override { return "t"; }
    void configDeveloperInfo(const ge::ValueMap& info) override { g_shareLog->configs.push_back(plain(info)); }
    void share(const ge::ValueMap& info) override { g_shareLog->shares.push_back(plain(info)); }
};

class CPlazaLayerShareTest : public plazatest::PlazaFixture {
protected:
    // The log pointer is set before the class is registered, so a plugin created from then on
    // finds it. The settings are singletons that outlive the test, so their old values are kept
    // here for TearDown to put back.
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        addType(1, "棋牌游戏");
        g_shareLog = &log;
        ge::plugin::PluginFactory::getInstance();
        host::ClassRegistry::registerClass(
            CPlazaLayer::kSharePluginName,
            [] { return std::shared_ptr<host::Object>(std::make_shared<FakeShareObject>()); },
            {"setDebugMode:", "configDeveloperInfo:", "share:"});
        CProtocolSettings& protocol = CProtocolSettings::GetInstance();
        savedAppID = protocol.GetWeChatAppID();
        savedSecret = protocol.GetWeChatSecret();
        savedText = CAppSettings::GetInstance()->GetShareText();
        protocol.SetWeChatKeys("wx0123456789abcdef", std::string(32, 'e'));
        data->GetOwnUser().userID = 123456;
        // A signed-in value of 1 keeps the sign-in dialog from opening over the plaza.
        data->GetOwnUser().signedIn = 1;
    }
    // The plaza goes first and a frame is run while the fake and its log are still in place. After
    // that the builtin plugins are registered again and the log pointer is cleared.
    void TearDown() override {
        if (plaza) plaza->removeFromParent();
        getest::runFrame();
        ge::plugin::registerBuiltinPlugins();
        g_shareLog = nullptr;
        CProtocolSettings::GetInstance().SetWeChatKeys(savedAppID, savedSecret);
        CAppSettings::GetInstance()->SetShareText(savedText);
        CAppSettings::GetInstance()->SetDebugMode(false);
        PlazaFixture::TearDown();
    }
    void showPlaza() {
        plaza = CPlazaLayer::create();
        ASSERT_NE(plaza, nullptr);
        // Overlays can be set only once create has returned, so a box shown during init is a real
        // one and is not recorded.
        plaza->SetOverlays(&overlays);
        scene->addChild(plaza);
    }
    // The user centre as a tap on the face opens it.
    CUserCenterLayer* openUserCentre() {
        plaza->OnWidgetClickB(nullptr, CPlazaLayer::kLayoutFace);
        // Returns the first user centre among the plaza's children, or null if the click opened
        // none.
        for (ge::Node* child : plaza->getChildren())
            if (auto* centre = dynamic_cast<CUserCenterLayer*>(child)) return centre;
        return nullptr;
    }

    FakeShareLog log;
    CPlazaLayer* plaza = nullptr;
    std::string savedAppID, savedSecret, savedText;
};

TEST_F(CPlazaLayerShareTest, firstTickSetsUpThePluginAndSharesCarryTheInvitation) {
    CAppSettings::GetInstance()->SetDebugMode(false);
    CAppSettings::GetInstance()->SetShareText("邀请好友100%得金币 %s ");
    showPlaza();
    EXPECT_FALSE(plaza->IsShareReady());
    EXPECT_FALSE(plaza->Share()) << "before the first tick";
    EXPECT_TRUE(log.shares.empty());
    getest::runFrame();
    getest::runFrame();
    ASSERT_TRUE(plaza->IsShareReady());
    // Two frames have run, yet there is one configuration: the setup is not repeated on the second
    // frame.
    ASSERT_EQ(log.configs.size(), 1u);
    EXPECT_EQ(log.configs[0], (Map{{"winxinappid", "wx0123456789abcdef"}, {"winxinsecret", std::string(32, 'e')}}));
    EXPECT_EQ(log.debug, std::vector<bool>{false}) << "debug mode follows the settings";

    // The click handler is called directly because no kind was added, and the modal maintenance
    // box would take a real tap.
    plaza->OnWidgetClickA(plaza->GetButton(CPlazaLayer::kBtnShare), CPlazaLayer::kBtnShare);
    ASSERT_EQ(log.shares.size(), 1u);
    // A copy, not a reference: the second share below appends to the same vector, which may move
    // its elements.
    const Map info = log.shares[0];
    const std::string base = CProtocolSettings::GetInstance().GetWebBaseUrl();
    EXPECT_EQ(info.at("target"), base + "user/reg/123456");
    // The share text is joined to the address and not used as a format: both "100%" and "%s" come
    // out as written. The content_weixin entry carries the text without the address.
    EXPECT_EQ(info.at("content"), "邀请好友100%得金币 %s " + base + "user/reg/123456");
    EXPECT_EQ(info.at("content_weixin"), "邀请好友100%得金币 %s ");
    EXPECT_EQ(info.at("image"), base + "sys/SpreadImg/1");
    EXPECT_EQ(info.at("title"), "我爱墨岚游戏中心");
    // The user centre shares through the plaza.
    CUserCenterLayer* centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    centre->OnWidgetClickA(nullptr, CUserCenterLayer::kBtnShare);
    ASSERT_EQ(log.shares.size(), 2u);
    EXPECT_EQ(log.shares[1], info);

    // Code 0 gives the success text and code 1 puts the plugin's message in brackets. The "50%s"
    // case shows that the message is not read as a format either.
    const struct {
        int code;
        const char* message;
        const char* box;
    } results[] = {{0, "", "分享成功！"}, {1, "cancel", "分享失败！（cancel）"}, {1, "50%s", "分享失败！（50%s）"}};
    for (const auto& r : results) {
        ge::plugin::ShareWrapper::onShareResult(log.object, r.code, r.message);
        const roomtest::OverlayCall* box = overlays.last("box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, r.box);
        EXPECT_EQ(box->node, plaza);
        EXPECT_EQ(box->style, kMessageBoxOneButton);
    }
}

// 2147483647 is the largest signed 32-bit value. Read as signed, 2147483648 would be shared as
// -2147483648 and 4294967295 as -1, so the address must be built from the unsigned id.
TEST_F(CPlazaLayerShareTest, userIdsOfTwoToTheThirtyFirstAndAboveShareAsUnsigned) {
    CAppSettings::GetInstance()->SetShareText("来玩");
    showPlaza();
    getest::runFrame();
    getest::runFrame();
    ASSERT_TRUE(plaza->IsShareReady());
    const std::string base = CProtocolSettings::GetInstance().GetWebBaseUrl();
    const struct {
        uint32_t userID;
        const char* path;
    } cases[] = {{2147483647u, "user/reg/2147483647"}, {2147483648u, "user/reg/2147483648"},
                 {3000000000u, "user/reg/3000000000"}, {4294967295u, "user/reg/4294967295"}};
    for (const auto& c : cases) {
        // The same plaza serves all four ids, so Share() has to read the user's id at the time of
        // the call and not keep one from the setup.
        data->GetOwnUser().userID = c.userID;
        log.shares.clear();
        ASSERT_TRUE(plaza->Share());
        ASSERT_EQ(log.shares.size(), 1u);
        EXPECT_EQ(log.shares[0].at("target"), base + c.path);
        EXPECT_EQ(log.shares[0].at("content"), "来玩" + base + c.path);
    }
}

TEST_F(CPlazaLayerShareTest, pluginThatDoesNotLoadLeavesBothButtonsSilent) {
    // Takes back the registration made in SetUp, before the plaza exists, so its setup finds no
    // class of that name.
    host::ClassRegistry::unregisterClass(CPlazaLayer::kSharePluginName);
    showPlaza();
    getest::runFrame();
    getest::runFrame();
    EXPECT_FALSE(plaza->IsShareReady());
    EXPECT_FALSE(plaza->Share());
    plaza->OnWidgetClickA(plaza->GetButton(CPlazaLayer::kBtnShare), CPlazaLayer::kBtnShare);
    CUserCenterLayer* centre = openUserCentre();
    ASSERT_NE(centre, nullptr);
    centre->OnWidgetClickA(nullptr, CUserCenterLayer::kBtnShare);
    // The maintenance box from init does not count here, as it was shown before the recording
    // overlays were set.
    EXPECT_EQ(overlays.count("box"), 0);
    EXPECT_TRUE(log.shares.empty());
}

} // namespace
