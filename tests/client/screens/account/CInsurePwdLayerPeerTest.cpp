// The bank password change: its seven checks, the 104/145 at the lobby simulator (which checks
// the old digest itself), the stored digest after a success, a refusal and an empty reply.
#include "client/support/AccountScreenFixture.h"

#include "base/CMD5Checksum.h"
#include "client/screens/account/CInsurePwdLayer.h"
#include "client/settings/CProtocolSettings.h"
#include "client/ui/CShowInfoLayer.h"
#include "ui/UIEditBox.h"

namespace {

// Gives the hex digest used to seed the stored bank password, to script the lobby and to check
// packet fields. Both arguments to DigestToHex are needed because it takes a buffer and an int32_t
// length, not a terminated string.
std::string md5(const std::string& text) {
    return CMD5Checksum::DigestToHex(text.data(), static_cast<int32_t>(text.size()));
}

// Puts the screen under a plain parent node inside the scene. The tests look for the result dialog
// by tag on that parent, not on the screen, and read the waits, toasts and boxes from the recorded
// overlays.
class CInsurePwdLayerPeerTest : public accounttest::AccountScreenFixture {
protected:
    void SetUp() override {
        AccountScreenFixture::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this check
        // the code below would go on with data and scene possibly not set up.
        if (HasFatalFailure()) return;
        // A reference, so the writes reach the shared user record. The ID, face, gender and
        // profile choice set here come back as the fields 1001, 7, 1 and 1 of the 104/145 packet.
        tagOwnUserData& own = data->GetOwnUser();
        own.userID = 1001;
        own.faceID = 7;
        own.gender = 1;
        own.profileChoice = 1;
        // The logon digest is 32 times 'a', which differs from the bank digest below, so a packet
        // that put one in the other's place would fail the field checks.
        plazatest::copyField(own.passwordDigest, sizeof own.passwordDigest, std::string(32, 'a'));
        plazatest::copyField(own.bankPasswordDigest, sizeof own.bankPasswordDigest, md5("oldpass12"));
        parent = ge::Node::create();
        scene->addChild(parent);
        screen = CInsurePwdLayer::create();
        ASSERT_NE(screen, nullptr);
        // Set before the screen is added or clicked, so that its overlays land in the recorder.
        screen->SetOverlays(&overlays);
        parent->addChild(screen);
    }
    // Fills the boxes directly and starts no check. Mind the order of the arguments: new, repeat,
    // old.
    void type(const char* newPassword, const char* repeat, const char* oldPassword) {
        screen->GetNewPasswordBox()->setText(newPassword);
        screen->GetRepeatBox()->setText(repeat);
        screen->GetOldPasswordBox()->setText(oldPassword);
    }
    // Asks the simulator for the count-th 104/145 it receives, so 2 gives the packet of a second
    // change. Callers assert that the reply has a "packet" member before indexing it, because
    // rapidjson does not allow reading a missing member.
    rapidjson::Document waitPacket(int count) {
        return ge::test::parseJson(lobby->request(R"({"op": "wait", "cmd": "104/145", "count": )" +
                                                  std::to_string(count) + R"(, "timeout": 20})"));
    }
    ge::Node* parent = nullptr;
    CInsurePwdLayer* screen = nullptr;
};

TEST_F(CInsurePwdLayerPeerTest, theSevenChecksRunInOrderAndSendNothing) {
    // The order matters because the first failing check decides the toast. In the fifth row the
    // repeat is empty and the new password equals the old one, and the toast is about the equal
    // passwords, so that check runs before the one for a missing repeat. The three rows with the
    // same toast fail for different reasons: 16 characters, digits only, letters only.
    const struct {
        const char* newPassword;
        const char* repeat;
        const char* oldPassword;
        const char* toast;   // "" passes
    } cases[] = {
        {"", "", "oldpass12", "请输入新的银行密码！"},
        {"abcd1234abcd1234", "abcd1234abcd1234", "oldpass12", "新的银行密码有误，请重新输入！"},
        {"12345678", "12345678", "oldpass12", "新的银行密码有误，请重新输入！"},
        {"abcdefgh", "abcdefgh", "oldpass12", "新的银行密码有误，请重新输入！"},
        {"newpass12", "", "newpass12", "新的银行密码与旧的银行密码不能相同，请重新输入！"},
        {"newpass12", "", "oldpass12", "请重复新的银行密码！"},
        {"newpass12", "newpass13", "oldpass12", "新的银行密码输入不一致！"},
        {"newpass12", "newpass12", "", "请输入旧的银行密码！"},
        {"newpass12", "newpass12", "OLDPASS12", "旧的银行密码有误，请重新输入！"},
        {"newpass12", "newpass12", "oldpass12", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        overlays.calls.clear();
        type(c.newPassword, c.repeat, c.oldPassword);
        // The dereference binds before the comparison, so the expected result is true only for the
        // last row, whose toast text is empty.
        EXPECT_EQ(screen->CheckInput(), *c.toast == 0);
        if (*c.toast) {
            // ASSERT rather than EXPECT, because the next lines index the first call, which does
            // not exist if no toast was shown.
            ASSERT_EQ(overlays.calls.size(), 1u);
            EXPECT_EQ(overlays.calls[0].kind, "toast");
            EXPECT_EQ(overlays.calls[0].text, c.toast);
            EXPECT_EQ(overlays.calls[0].style, 200);
            EXPECT_EQ(overlays.calls[0].position, 1);
        } else {
            EXPECT_TRUE(overlays.calls.empty());
        }
    }
    // The same refusal through the button: "wrongold1" does not match the stored digest, so the
    // click must stop before the connecting overlay. No lobby was started for this test.
    type("newpass12", "newpass12", "wrongold1");
    screen->OnWidgetClickA(nullptr, CInsurePwdLayer::kBtnSubmit);
    EXPECT_EQ(overlays.count("wait"), 0);
}

TEST_F(CInsurePwdLayerPeerTest, changeSendsTheTypedDigestsAndASecondChangeChecksTheNewOne) {
    // The simulator compares the old digest itself, so it has to start with the same one that
    // SetUp stored for the user.
    startLobby(R"({"world": {"lobby": {"bankPassword": ")" + md5("oldpass12") + R"("}}})");
    type("newpass12", "newpass12", "oldpass12");
    screen->OnWidgetClickA(nullptr, CInsurePwdLayer::kBtnSubmit);
    // The connecting overlay is expected from the click itself, before the main thread is pumped.
    // The dialog needs the pumping, since it depends on the lobby's reply.
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return parent->getChildByTag(kShowInfoLayerTag) != nullptr; }, 20));
    auto packet = waitPacket(1);
    ASSERT_TRUE(packet.HasMember("packet"));
    EXPECT_TRUE(packet["packet"]["sizeOk"].GetBool());
    EXPECT_EQ(packet["packet"]["size"].GetUint(), 173u);
    const auto& f = packet["packet"]["fields"];
    EXPECT_EQ(f["userId"].GetUint(), 1001u);
    EXPECT_EQ(f["password"].GetString(), std::string(32, 'a'));
    EXPECT_EQ(f["newBankPassword"].GetString(), md5("newpass12"));
    EXPECT_EQ(f["oldBankPassword"].GetString(), md5("oldpass12"));
    // Both sides are character pointers here, so EXPECT_STREQ is needed to compare the text; the
    // digests above compare by content because their other side is a std::string.
    EXPECT_STREQ(f["profileText"].GetString(), "");
    EXPECT_EQ(f["faceId"].GetUint(), 7u);
    EXPECT_EQ(f["gender"].GetUint(), 1u);
    EXPECT_EQ(f["profile"].GetUint(), 1u);
    // Call 0 is the connecting overlay and call 1 the one that replaces its text once the request
    // goes out.
    EXPECT_EQ(overlays.calls[1].text, "正在修改银行密码......");
    EXPECT_EQ(overlays.last("closeWait") != nullptr, true);
    auto* info = dynamic_cast<CShowInfoLayer*>(parent->getChildByTag(kShowInfoLayerTag));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetInfoLines(), std::vector<std::string>{"银行密码修改成功！"});
    EXPECT_EQ(data->GetOwnUser().bankPasswordDigest, md5("newpass12"));

    info->PressClose();
    // The typed old password is still "oldpass12", but the success above replaced the stored
    // digest with that of "newpass12", so the local check now refuses it.
    type("third1234", "third1234", "oldpass12");
    EXPECT_FALSE(screen->CheckInput()) << "the old password is the new one now";
    type("third1234", "third1234", "newpass12");
    screen->OnWidgetClickA(nullptr, CInsurePwdLayer::kBtnSubmit);
    // Waits for the digest rather than the dialog, because only the second success can turn it
    // into that of "third1234"; a dialog under the same tag was already shown for the first
    // change.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil(
        [&] { return std::string(data->GetOwnUser().bankPasswordDigest) == md5("third1234"); }, 20));
    auto second = waitPacket(2);
    ASSERT_TRUE(second.HasMember("packet"));
    EXPECT_EQ(second["packet"]["fields"]["oldBankPassword"].GetString(), md5("newpass12"));
    EXPECT_EQ(overlays.count("box"), 0);
}

TEST_F(CInsurePwdLayerPeerTest, refusedOrEmptyReplyShowsABoxAndKeepsTheDigest) {
    const struct {
        const char* script;
        const char* box;
    } cases[] = {
        {R"({"world": {"lobby": {"bankPassword": "00000000000000000000000000000000"}}})", "银行密码错误，修改失败"},
        {R"({"on": [{"when": "104/145", "steps": [{"send": "104/146", "hex": ""}]}]})", "银行密码修改失败！"},
        {R"({"on": [{"when": "104/145", "steps": [{"send": "104/146", "hex": "02"}]}]})", "银行密码修改失败！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        startLobby(c.script);
        overlays.calls.clear();
        // The typed values pass all the local checks, so the refusal has to come from the lobby's
        // reply. The digest kept after each row is also what lets the next row type the same old
        // password.
        type("newpass12", "newpass12", "oldpass12");
        screen->OnWidgetClickA(nullptr, CInsurePwdLayer::kBtnSubmit);
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20));
        EXPECT_EQ(overlays.last("box")->text, c.box);
        EXPECT_EQ(overlays.last("box")->style, 1);
        EXPECT_EQ(data->GetOwnUser().bankPasswordDigest, md5("oldpass12"));
        EXPECT_EQ(parent->getChildByTag(kShowInfoLayerTag), nullptr);
        lobby->stop();
    }
}

// A lobby that drops the connection, answers what cannot be read or stays silent: the request
// ends within the logon limit, the overlay goes, and the player reads that the connection was
// lost (so does not take the change as made).
TEST_F(CInsurePwdLayerPeerTest, aDropAGarbleOrSilenceEndsTheChangeAsALostConnection) {
    const float saved = CProtocolSettings::GetInstance().GetLogonTimeout();
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetLogonTimeout(1.0f));
    // Puts the limit back in the destructor, so a failed ASSERT that leaves the test early does
    // not hand the 1 s limit to later tests.
    struct Restore {
        float seconds;
        ~Restore() { CProtocolSettings::GetInstance().SetLogonTimeout(seconds); }
    } restore{saved};
    // The player reads the same text in all three cases, so the logged line is what tells a
    // dropped connection, an unreadable answer and a silent lobby apart.
    const struct {
        const char* script;
        const char* logged;
    } cases[] = {
        {R"({"on": [{"when": "104/145", "steps": [{"close": true}]}]})", "dropped the connection before its answer"},
        {R"({"on": [{"when": "104/145", "steps": [{"send": "104/199", "hex": "00"}]}]})", "answer could not be read"},
        {R"({"on": [{"when": "104/145", "steps": []}]})", "did not answer the request in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        startLobby(c.script);
        overlays.calls.clear();
        type("newpass12", "newpass12", "oldpass12");
        screen->OnWidgetClickA(nullptr, CInsurePwdLayer::kBtnSubmit);
        testing::internal::CaptureStderr();
        // The result is kept and asserted only after the capture has ended. An ASSERT in between
        // would return with stderr still captured, and GoogleTest allows one stderr capture at a
        // time.
        const bool told = ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20);
        const std::string logged = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(told);
        EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
        // The box is the last call, so the one before it must have removed the waiting overlay.
        // The wait from the click comes earlier still, which keeps the index in range.
        EXPECT_EQ(overlays.calls[overlays.calls.size() - 2].kind, "closeWait");
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        EXPECT_EQ(data->GetOwnUser().bankPasswordDigest, md5("oldpass12"));
        EXPECT_EQ(overlays.count("box"), 1);
        lobby->stop();
    }
}

} // namespace
