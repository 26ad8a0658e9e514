// Login screen logon: the lobby replies handled one by one (ends of the logon, message boxes,
// the update prompt, refused sizes) and the account kept for the plaza.
#include "client/support/LoginLayerFixture.h"

#include <string>

#include "client/data/CPlazaData.h"
#include "client/screens/CPlazaLayer.h"
#include "platform/host/Application.h"

namespace {

using logintest::Payload;
using CLoginLayerTest = logintest::LoginLayerFixture;

TEST_F(CLoginLayerTest, logonFailureBySize) {
    // Fewer than 4 bytes: refused, but the logon still ends.
    EXPECT_FALSE(read(101, 111, Payload().u16(1)));
    EXPECT_EQ(overlays.count("closeWait"), 1);
    EXPECT_EQ(overlays.count("box"), 0);
    // Exactly 4: ends silently.
    EXPECT_TRUE(read(101, 111, Payload().u32(7)));
    EXPECT_EQ(overlays.count("closeWait"), 2);
    EXPECT_EQ(overlays.count("box"), 0);
    // More: the converted text in a one-button box, bounded by the message without a NUL.
    EXPECT_TRUE(read(101, 111, Payload().u32(7).raw(UTF82GBK("密码错误"))));
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, "密码错误");
    EXPECT_EQ(overlays.last("box")->style, 1);
    EXPECT_EQ(overlays.last("box")->node, layer);
}

TEST_F(CLoginLayerTest, logonFinishedGoesToThePlazaEvenWithoutAGameList) {
    layer->ApplyAccount("newbie", "abc12345", 0, 0);
    const int plazasBefore = CPlazaLayer::GetCreatedCount();
    EXPECT_TRUE(read(101, 112, Payload()));
    EXPECT_EQ(overlays.count("closeWait"), 1);
    EXPECT_EQ(CPlazaLayer::GetCreatedCount(), plazasBefore);   // deferred to a later tick
    frames(4);
    EXPECT_EQ(CPlazaLayer::GetCreatedCount(), plazasBefore + 1);
    // Remember off: the account is kept without its digest.
    std::string name, digest;
    CAppSettings::GetInstance()->GetLastAccount(name, digest);
    EXPECT_EQ(name, "newbie");
    EXPECT_EQ(digest, "");
}

TEST_F(CLoginLayerTest, updateRepliesAndUserServiceSubs) {
    struct Case {
        uint16_t mainCmd, subCmd;
        size_t size;
        bool handled;
        int closes;   // waiting-overlay removals
    } cases[] = {
        {103, 130, 1, false, 0}, {103, 131, 0, true, 0}, {104, 146, 0, true, 1}, {104, 150, 0, true, 1},
        {104, 148, 0, true, 0},  {104, 147, 0, false, 0}, {101, 120, 0, true, 0}, {999, 1, 3, true, 0},
    };
    for (const Case& c : cases) {
        const int before = overlays.count("closeWait");
        EXPECT_EQ(read(c.mainCmd, c.subCmd, Payload().zeros(c.size)), c.handled) << c.mainCmd << "/" << c.subCmd;
        EXPECT_EQ(overlays.count("closeWait") - before, c.closes) << c.mainCmd << "/" << c.subCmd;
    }
    EXPECT_EQ(overlays.count("box"), 0);
}

TEST_F(CLoginLayerTest, updatePromptDependsOnWifiAndOpensTheDownloadPage) {
    host::Environment::current().wifiReachable = true;
    EXPECT_TRUE(read(103, 130, Payload().u16(0)));
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, "游戏需要更新，是否继续？");
    EXPECT_EQ(overlays.last("box")->style, 16);

    host::Environment::current().wifiReachable = false;
    layer->AskForUpdate();
    EXPECT_EQ(overlays.last("box")->text, "游戏需要更新，非wifi网络下下载会消耗运营商流量，是否继续？");

    getest::FakeApplication app;
    const size_t opened = host::Application::shared().openedURLs().size();
    overlays.last("box")->result(1);
    EXPECT_EQ(host::Application::shared().openedURLs().size(), opened);
    overlays.last("box")->result(0);
    ASSERT_EQ(host::Application::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(host::Application::shared().openedURLs().back(),
              CProtocolSettings::GetInstance().GetWebBaseUrl() + "iosdown/1");
}

TEST_F(CLoginLayerTest, userRecordOfWrongSizeChangesNothing) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    plaza->GetOwnUser() = tagOwnUserData{};
    plaza->GetOwnUser().userID = 3;
    EXPECT_FALSE(read(101, 110, Payload().u32(99).zeros(100)));
    EXPECT_EQ(plaza->GetOwnUser().userID, 3u);
    EXPECT_EQ(overlays.count("closeWait"), 0);   // an ignored or refused record leaves the overlay up
}

} // namespace
