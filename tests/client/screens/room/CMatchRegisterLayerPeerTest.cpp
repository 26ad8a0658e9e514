// The match registration dialog against the web-service simulator of tools/sim: the details of
// the match, the sign-up with the start time the web service gave and the room logon that
// follows, a refused sign-up, a failed detail request, the match page behind the Wi-Fi question,
// and the ways the dialog closes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/labels/Label.h"
#include "2d/menus/MenuItem.h"
#include "client/game/CRoomSocketSink.h"
#include "client/screens/room/CMatchRegisterLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/support/WebPeer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/CWebViewLayer.h"
#include "platform/host/Environment.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

// Runs the match registration dialog against a simulated web service. openDialog starts the
// service with a JSON script, shows the dialog and waits for the detail reply; the tests then tap
// widgets, wait again with replyHandled where a request goes out, and compare request bodies,
// labels, toasts and overlays. An accepted sign-up passes from the dialog to the room sink, which
// shows its waiting notice through the recorded overlays. Closing takes effect some frames after
// the tap, so the tests run frames before they look for the dialog on the scene.
const char* const kSignUpDigest = "ffeeddccbbaa99887766554433221100";

class CMatchRegisterLayerPeerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before data is used.
        if (HasFatalFailure()) return;
        data->GetOwnUser().userID = 1001;
        plazatest::copyField(data->GetOwnUser().passwordDigest, sizeof data->GetOwnUser().passwordDigest, kSignUpDigest);
        // Built from the top down: kind 3 belongs to type 1 and server 12 to kind 3. The server
        // must be in the list before SearchGameServer can find it.
        addType(1, "棋牌游戏");
        ASSERT_TRUE(addKind(3, 1, "比赛游戏", "match"));
        addServer(12, 3, "比赛房间");
        data->SetCurrentServer(list->SearchGameServer(12));
        sink = std::make_unique<CRoomSocketSink>();
        sink->SetOverlays(&overlays);
        sink->SetOwnerLayer(scene);
        host::Environment::current().wifiReachable = true;
    }
    void TearDown() override {
        // A test may already have closed the dialog, leaving this pointer stale, so the scene is
        // asked first.
        if (dialog && dialogOnScene()) dialog->removeFromParent();   // a closed dialog is gone
        dialog = nullptr;
        getest::runFrame();
        sink.reset();
        data->ResetRoomData();
        web.Stop();
        // The environment outlives the test, and the Wi-Fi test leaves this false.
        host::Environment::current().wifiReachable = true;
        PlazaFixture::TearDown();
    }
    // As the room connection opens it, then the detail reply handled.
    void openDialog(const std::string& script = "{}") {
        ASSERT_TRUE(web.Start(script));
        dialog = CMatchRegisterLayer::create();
        ASSERT_NE(dialog, nullptr);
        // The sink is set before SetMatch, whose request carries the ids and the start time given
        // here.
        dialog->SetRoomSink(sink.get());
        scene->addChild(dialog);
        dialog->SetMatch(3, 12, "10:00");
        ASSERT_TRUE(replyHandled());
    }
    // A request counts as pending while the dialog has a child tagged kHttpClientLayerTag, and as
    // handled once that child is gone. The two frames run before the wait starts. The condition
    // reads the dialog, so call this only while the dialog exists; it returns false if the wait
    // runs out.
    bool replyHandled() {
        getest::runFrame();
        getest::runFrame();
        return ge::test::pumpMainThreadUntil([&] { return !dialog->getChildByTag(kHttpClientLayerTag); }, 15);
    }
    std::string toast() const {
        auto* t = dynamic_cast<CToastLayer*>(dialog->getChildByTag(kToastLayerTag));
        return t ? t->GetText() : "";
    }
    static std::string text(ge::Label* label) { return label ? label->getString() : std::string("<none>"); }
    // The web page hangs on the scene, while the message box and the toast hang on the dialog.
    CWebViewLayer* webPage() const { return dynamic_cast<CWebViewLayer*>(scene->getChildByTag(kWebViewLayerTag)); }
    CPopupLayer* messageBox() const { return dynamic_cast<CPopupLayer*>(dialog->getChildByTag(kMessageBoxTag)); }
    // Compares addresses without reading through the pointer, so it can be asked after the dialog
    // has been freed.
    bool dialogOnScene() const {
        for (ge::Node* child : scene->getChildren()) {
            if (child == dialog) return true;
        }
        return false;
    }

    std::unique_ptr<CRoomSocketSink> sink;
    CMatchRegisterLayer* dialog = nullptr;
    webtest::WebPeer web;
};

TEST_F(CMatchRegisterLayerPeerTest, detailsThenSignUpThenTheRoomLogonAgain) {
    // The merge replaces just these two fields of the simulator's reply; the match name and the 12
    // players signed up come from the simulator itself.
    openDialog(R"({"routes": {"Match/getmatchdetail": {"merge": {"matchflee": 50, "matchstarttime": "12-20 19:30"}}}})");
    EXPECT_EQ(web.Body("Match/getmatchdetail"), "kindid=3&serverid=12&matchstarttime=10%3A00");
    EXPECT_EQ(text(dialog->GetNameLabel()), "每日赛");
    const tagMatchInfoPanel& info = dialog->GetMatchInfo();
    ASSERT_NE(info.panel, nullptr);
    EXPECT_EQ(info.panel->getPosition(), ge::Vec2(31, 304));
    EXPECT_EQ(text(info.startTime), "12-20 19:30");
    EXPECT_EQ(text(info.fee), "报名费用：50");
    EXPECT_EQ(text(info.signedUp), "已报名：12");
    ASSERT_NE(dialog->GetRegisterButton(), nullptr);
    EXPECT_EQ(dialog->GetRegisterButton()->getParent(), info.rightPart);

    tapNode(dialog->GetRegisterButton());
    ASSERT_TRUE(replyHandled());
    // In order, with the start time of the detail reply.
    EXPECT_EQ(web.Body("Match/matchregister"), std::string("userid=1001&password=") + kSignUpDigest +
                                                   "&kindid=3&serverid=12&matchstarttime=12-20%2019%3A30&devicetype=4");
    EXPECT_FALSE(dialog->GetRegisterButton()->isVisible());
    // The waiting notice is looked up one frame after the reply was handled. It must sit on the
    // scene, the owner layer given to the sink in SetUp.
    getest::runFrame();
    const roomtest::OverlayCall* wait = overlays.last("wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text, "正在连接房间......");
    EXPECT_EQ(wait->node, scene);
    getest::runFrame();
    getest::runFrame();
    getest::runFrame();
    EXPECT_FALSE(dialogOnScene()) << "the dialog closes";
}

TEST_F(CMatchRegisterLayerPeerTest, countsPast32BitsShowAsTheServerSentThem) {
    // 4294967295 would read as -1 and 2147483648 as a negative number in a signed 32-bit integer,
    // so these values show whether a count was narrowed on its way to the label.
    openDialog(R"({"routes": {"Match/getmatchdetail": {"merge": )"
               R"({"matchflee": 4294967295, "matchcount": 4294967295, "matchreward": 2147483648}}}})");
    const tagMatchInfoPanel& info = dialog->GetMatchInfo();
    EXPECT_EQ(text(info.fee), "报名费用：4294967295");
    EXPECT_EQ(text(info.signedUp), "已报名：4294967295");
    EXPECT_EQ(text(info.reward), "奖励总额：2147483648");
}

TEST_F(CMatchRegisterLayerPeerTest, aRefusedSignUpKeepsTheButtonForAnotherTry) {
    openDialog(R"({"routes": {"Match/matchregister": [{"error": "\u62a5\u540d\u5df2\u622a\u6b62", "times": 1}, {}]}})");
    tapNode(dialog->GetRegisterButton());
    ASSERT_TRUE(replyHandled());
    EXPECT_EQ(toast(), "报名已截止");
    EXPECT_TRUE(dialog->GetRegisterButton()->isVisible());
    // An accepted sign-up has its notice by this frame, so counting without it could miss one.
    getest::runFrame();
    EXPECT_EQ(overlays.count("wait"), 0);
    tapNode(dialog->GetRegisterButton());
    ASSERT_TRUE(replyHandled());
    EXPECT_EQ(web.RequestCount("Match/matchregister"), 2);
    EXPECT_FALSE(dialog->GetRegisterButton()->isVisible());
}

TEST_F(CMatchRegisterLayerPeerTest, aFailedDetailRequestLeavesTheFrameWithItsCloseButton) {
    // A reply that is not JSON ends in the parse error toast. The content stays empty and there is
    // no register button, but the close button belongs to the frame and still works.
    openDialog(R"({"routes": {"Match/getmatchdetail": {"text": "<html>"}}})");
    EXPECT_EQ(toast(), "数据解析错误，请稍后重试！");
    EXPECT_TRUE(dialog->GetContent()->getChildren().empty());
    EXPECT_EQ(dialog->GetRegisterButton(), nullptr);
    tapNode(dialog->GetCloseButton());
    getest::runFrame();
    getest::runFrame();
    getest::runFrame();
    EXPECT_FALSE(dialogOnScene());
}

TEST_F(CMatchRegisterLayerPeerTest, matchPageOfTheCurrentServerBehindTheWifiQuestion) {
    openDialog();
    ge::MenuItemLabel* link = dialog->GetMatchInfo().link;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(text(dynamic_cast<ge::Label*>(link->getLabel())), "赛事介绍");
    const std::string page = web.BaseUrl() + "topic/match_12_3";   // server id, then kind id
    tapNode(link);
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->GetUrl(), page);
    EXPECT_EQ(messageBox(), nullptr);
    // Removed so that the null check after the declined question cannot be answered by this first
    // page.
    webPage()->removeFromParent();

    host::Environment::current().wifiReachable = false;
    tapNode(link);
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageBox()->GetMessage(), "非wifi网络下浏览会消耗运营商流量，是否继续？");
    // Button 1 declines and button 0 goes on to the page.
    tapNode(messageBox()->GetButton(1));
    EXPECT_EQ(webPage(), nullptr);
    // Lets the answered box go before the link is tapped again, so the next lookup finds the new
    // one.
    tick();
    tick();
    tapNode(link);
    tapNode(messageBox()->GetButton(0));
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->GetUrl(), page);
}

TEST_F(CMatchRegisterLayerPeerTest, aTouchThatNoWidgetTakesClosesTheDialog) {
    openDialog();
    // This point lies on no widget, so the touch reaches the dialog itself.
    tap(3, 3);
    EXPECT_TRUE(dialogOnScene()) << "removed on a later tick";
    getest::runFrame();
    getest::runFrame();
    getest::runFrame();
    EXPECT_FALSE(dialogOnScene());
}

} // namespace
