// Login screen logon: the lobby replies handled one by one (ends of the logon, message boxes,
// the update prompt, refused sizes) and the account kept for the plaza.
#include "client/support/LoginLayerFixture.h"

#include <string>

#include "client/data/CPlazaData.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "platform/host/Application.h"
#include "base/CMD5Checksum.h"
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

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
    EXPECT_EQ(layer->GetLogonRefusal(), "密码错误");   // what the road checks its box against
}

TEST_F(CLoginLayerTest, logonFinishedGoesToThePlazaEvenWithoutAGameList) {
    layer->ApplyAccount("newbie", "abc12345", 0, 0);
    const CPlazaLayer* plazaBefore = CPlazaLayer::GetCurrent();
    const size_t levelBefore = GetSceneStackLevel();
    EXPECT_TRUE(read(101, 112, Payload()));
    EXPECT_EQ(overlays.count("closeWait"), 1);
    EXPECT_FALSE(plazaMadeSince(plazaBefore));   // deferred to a later tick
    frames(4);
    EXPECT_TRUE(plazaMadeSince(plazaBefore));
    EXPECT_EQ(GetSceneStackLevel(), levelBefore + 1) << "one plaza scene pushed";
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

TEST_F(CLoginLayerTest, guardsStopEveryRoadInTheirOrder) {
    // A fresh screen: the agreement is ticked, both boxes empty.
    ASSERT_TRUE(layer->GetAgreementBox()->isSelected());
    layer->OnWidgetClickA(nullptr, CLoginLayer::kBtnLogin);
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, "请输入用户名");
    layer->GetAccountBox()->setText("player");
    layer->OnWidgetClickA(nullptr, CLoginLayer::kBtnLogin);
    EXPECT_EQ(overlays.last("box")->text, "请输入密码");
    EXPECT_EQ(overlays.count("wait"), 0);

    // Unticked: a toast on the running scene for login, register and visitor alike.
    layer->GetAgreementBox()->setSelected(false);
    layer->GetPasswordBox()->setText("secret1");
    for (int id : {CLoginLayer::kBtnLogin, CLoginLayer::kBtnRegister, CLoginLayer::kBtnVisitor}) {
        const int before = overlays.count("toast");
        layer->OnWidgetClickA(nullptr, id);
        ASSERT_EQ(overlays.count("toast"), before + 1) << id;
        EXPECT_EQ(overlays.last("toast")->text, "请勾选“同意使用条款和隐私政策”，才能正常游戏");
        EXPECT_EQ(overlays.last("toast")->node, GetRunningScene());
    }
    EXPECT_EQ(overlays.count("wait"), 0);

    // Ticked but out of date: the update prompt instead of connecting.
    layer->GetAgreementBox()->setSelected(true);
    CAppSettings::GetInstance()->SetAppUpdateRequired(true);
    layer->OnWidgetClickA(nullptr, CLoginLayer::kBtnLogin);
    EXPECT_EQ(overlays.last("box")->style, 16);
    CAppSettings::GetInstance()->SetAppUpdateRequired(false);
    layer->OnWidgetClickA(nullptr, CLoginLayer::kBtnLogin);
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");
}

TEST_F(CLoginLayerTest, editBoxesKeepAccountAndDigest) {
    ge::ui::EditBox* password = layer->GetPasswordBox();
    password->setText("********");
    layer->onEditingBegan(password);
    EXPECT_STREQ(password->getText(), "");
    password->setText("abc12345");
    layer->onEditingEnded(password);
    EXPECT_EQ(layer->GetPasswordDigest(), CMD5Checksum::DigestToHex("abc12345", 8));
    password->setText("");
    layer->onEditingEnded(password);
    EXPECT_EQ(layer->GetPasswordDigest(), CMD5Checksum::DigestToHex("", 0));
    layer->GetAccountBox()->setText("typed");
    layer->onEditingBegan(layer->GetAccountBox());
    EXPECT_STREQ(layer->GetAccountBox()->getText(), "typed");
    layer->onEditingEnded(layer->GetAccountBox());
    EXPECT_EQ(layer->GetAccount(), "typed");
}

TEST_F(CLoginLayerTest, rememberedAccountFillsTheBoxesAndCheckBoxesWriteTheirFlags) {
    CAppSettings* settings = CAppSettings::GetInstance();
    settings->AddAccount("kept", CMD5Checksum::DigestToHex("abc12345", 8));
    makeLayer();
    EXPECT_STREQ(layer->GetAccountBox()->getText(), "kept");
    EXPECT_STREQ(layer->GetPasswordBox()->getText(), "********");
    EXPECT_FALSE(layer->GetRememberBox()->isSelected());

    // The box reports before it toggles: the new state is the inverse of the current one.
    layer->OnWidgetClickD(layer->GetRememberBox(), CLoginLayer::kCheckRememberPwd);
    layer->OnWidgetClickD(layer->GetAutoLoginBox(), CLoginLayer::kCheckAutoLogin);
    frames(4);
    EXPECT_TRUE(settings->GetRememberPwd());
    EXPECT_TRUE(settings->GetAutoLogin());
}

TEST_F(CLoginLayerTest, dropDownListsNewestFirstAndRowsFollowDeletions) {
    CAppSettings* settings = CAppSettings::GetInstance();
    // No remembered account: nothing opens.
    layer->OnWidgetClickB(nullptr, CLoginLayer::kLayoutDropDown);
    EXPECT_FALSE(layer->GetAccountListFrame()->isVisible());

    settings->AddAccount("a0", "d0");
    settings->AddAccount("a1", "");
    settings->AddAccount("a2", "d2");
    layer->OnWidgetClickB(nullptr, CLoginLayer::kLayoutDropDown);
    ASSERT_TRUE(layer->GetAccountListFrame()->isVisible());
    ge::ui::ListView* list = layer->GetAccountList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getItem(0)->getTag(), (0 << 16) | 2);
    EXPECT_EQ(list->getItem(2)->getTag(), (2 << 16) | 0);

    // A row stored without a digest fills the account and leaves the password box empty.
    layer->OnWidgetClickC(list->getItem(1), CLoginLayer::kListItemAccount);
    EXPECT_EQ(layer->GetAccount(), "a1");
    EXPECT_STREQ(layer->GetAccountBox()->getText(), "a1");
    EXPECT_STREQ(layer->GetPasswordBox()->getText(), "");
    EXPECT_FALSE(layer->GetAccountListFrame()->isVisible());

    // Delete the middle row (a1): the rows left still act on the names they show.
    layer->OnWidgetClickB(nullptr, CLoginLayer::kLayoutDropDown);
    list = layer->GetAccountList();
    ge::ui::Button* remove = nullptr;
    for (ge::Node* child : list->getItem(1)->getChildren()) {
        if (auto* b = dynamic_cast<ge::ui::Button*>(child)) remove = b;
    }
    ASSERT_NE(remove, nullptr);
    layer->OnWidgetClickA(remove, CLoginLayer::kBtnDeleteAccount);
    ASSERT_EQ(list->getItems().size(), 2u);
    ASSERT_EQ(settings->GetAccounts().size(), 2u);
    EXPECT_TRUE(layer->GetAccountListFrame()->isVisible());
    layer->OnWidgetClickC(list->getItem(0), CLoginLayer::kListItemAccount);
    EXPECT_EQ(layer->GetAccount(), "a2");
    EXPECT_EQ(layer->GetPasswordDigest(), "d2");
    EXPECT_STREQ(layer->GetPasswordBox()->getText(), "********");
    frames(4);   // task 4 writes the file
    CAppSettings reread;
    reread.LoadConfig();
    ASSERT_EQ(reread.GetAccounts().size(), 2u);
    std::string name, digest;
    reread.GetAccount(1, name, digest);
    EXPECT_EQ(name, "a2");

    // A touch that ends on the screen itself closes the list.
    layer->OnWidgetClickB(nullptr, CLoginLayer::kLayoutDropDown);
    layer->OnLayerTouchEnded(nullptr, nullptr);
    EXPECT_FALSE(layer->GetAccountListFrame()->isVisible());
}

} // namespace
