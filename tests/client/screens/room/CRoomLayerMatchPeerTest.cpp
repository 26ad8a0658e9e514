// The room screen of a match room against the web-service simulator of tools/sim: the match
// panel in place of the main panel with the details of the match, a failed detail request, the
// start button, and the ranking page opened at once on Wi-Fi and after a question away from it.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "2d/menus/MenuItem.h"
#include "client/support/RoomScreenFixture.h"
#include "client/support/WebPeer.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CWebViewLayer.h"
#include "platform/host/Environment.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

const char* const kMatchRoomDigest = "00112233445566778899aabbccddeeff";

// The room is built step by step in openMatchRoom, because LoadMatchDetail has to run after create
// and before the room joins the scene. Each test gives the simulator a script, waits until the
// detail reply is in, and then reads the match panel, the room connection or the web page.
class CRoomLayerMatchPeerTest : public roomscreentest::RoomScreenFixture {
protected:
    void SetUp() override {
        RoomScreenFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below would use data that may not have been set up.
        if (HasFatalFailure()) return;
        plazatest::copyField(data->GetOwnUser().passwordDigest, sizeof data->GetOwnUser().passwordDigest,
                             kMatchRoomDigest);
        // Kind 3 and server 12 come back in the detail request and in the address of the ranking
        // page, so the expected texts below change with them.
        data->GetServerInfo().kindID = 3;
        data->GetServerInfo().serverID = 12;
        data->GetServerInfo().serverType = 4;
        host::Environment::current().wifiReachable = true;
    }
    void TearDown() override {
        // The room points to the fixture's overlays, socket and helper, so it goes first, and a
        // frame passes before the simulator stops and the base class clears up.
        if (room) room->removeFromParent();
        room = nullptr;
        getest::runFrame();
        web.Stop();
        // The Wi-Fi state is set back here as well because the ranking test switches it off and
        // may end early on a failed assertion.
        host::Environment::current().wifiReachable = true;
        RoomScreenFixture::TearDown();
    }
    // As the room connection opens a match room: the screen made, told it is a match, then run.
    void openMatchRoom(const std::string& script = "{}") {
        ASSERT_TRUE(web.Start(script));
        room = CRoomLayer::create();
        ASSERT_NE(room, nullptr);
        room->SetOverlays(&overlays);
        room->SetClientSocket(&roomSocket);
        room->SetRoomHelper(&helper);
        // The empty third argument is the start time, which the request carries as an empty
        // matchstarttime. Visibility is checked before addChild, so a main panel that flashed up
        // for one frame would be noticed.
        room->LoadMatchDetail(3, 12, "");
        EXPECT_FALSE(room->GetMainPanel()->isVisible()) << "hidden before the first frame";
        EXPECT_TRUE(room->GetMatchPanel()->isVisible());
        scene->addChild(room);
        // The wait below ends as soon as the room has no request overlay, which is also true
        // before one was put up. The two frames give the request time to begin.
        getest::runFrame();
        getest::runFrame();
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return !room->getChildByTag(kHttpClientLayerTag); }, 15));
    }
    static std::string text(ge::Label* label) { return label ? label->getString() : std::string("<none>"); }
    // The web page is looked up in the scene and the message box in the room. Both lookups give
    // null when there is no such child.
    CWebViewLayer* webPage() const { return dynamic_cast<CWebViewLayer*>(scene->getChildByTag(kWebViewLayerTag)); }
    CPopupLayer* messageBox() const { return dynamic_cast<CPopupLayer*>(room->getChildByTag(kMessageBoxTag)); }

    webtest::WebPeer web;
};

TEST_F(CRoomLayerMatchPeerTest, matchPanelShowsTheDetailsOfTheMatch) {
    // A fee of 0 is worded as free entry; the second case shows the number itself.
    const struct {
        int fee;
        const char* feeText;
    } cases[] = {{0, "免费报名"}, {5, "报名费用：5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fee);
        // The merge changes only the fee in the simulator's answer. The start time, reward and
        // sign-up count expected below are the simulator's own values.
        openMatchRoom(R"({"routes": {"Match/getmatchdetail": {"merge": {"matchflee": )" + std::to_string(c.fee) + "}}}}");
        EXPECT_EQ(web.Body("Match/getmatchdetail"), "kindid=3&serverid=12&matchstarttime=");
        const tagMatchInfoPanel& info = room->GetMatchInfo();
        ASSERT_NE(info.panel, nullptr);
        EXPECT_EQ(info.panel->getParent(), room->GetMatchPanel());
        // The panel sits at half of 879, so x is 439.5, and at y 481 - 98 = 383.
        EXPECT_EQ(info.panel->getPosition(), ge::Vec2(879 / 2.0f, 481 - 98));
        EXPECT_EQ(text(info.startTime), "2026-12-15 20:00:00");
        EXPECT_EQ(text(info.reward), "奖励总额：10000");
        EXPECT_EQ(text(info.fee), c.feeText);
        EXPECT_EQ(text(info.signedUp), "已报名：12");
        EXPECT_FALSE(room->GetMainPanel()->isVisible());
        // The next case opens its own room, so this one has to leave the scene first.
        room->removeFromParent();
        room = nullptr;
        getest::runFrame();
    }
}

TEST_F(CRoomLayerMatchPeerTest, aRefusedDetailRequestStillGivesAnEmptyPanel) {
    openMatchRoom(R"({"routes": {"Match/getmatchdetail": {"error": "\u6bd4\u8d5b\u672a\u5f00\u653e"}}})");
    EXPECT_EQ(toastOn(room), "比赛未开放");
    const tagMatchInfoPanel& info = room->GetMatchInfo();
    ASSERT_NE(info.panel, nullptr);
    EXPECT_EQ(text(info.startTime), "");
    EXPECT_EQ(text(info.reward), "奖励总额：0");
    EXPECT_EQ(text(info.fee), "免费报名");
    EXPECT_EQ(text(info.signedUp), "已报名：0");
}

TEST_F(CRoomLayerMatchPeerTest, startButtonAsksForAnySeatThroughTheRoomConnection) {
    openMatchRoom();
    ge::ui::Button* start = room->GetButton(CRoomLayer::BTN_STARTMATCH);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->getParent(), room->GetMatchInfo().rightPart);
    tapNode(start);
    EXPECT_FALSE(sinkSocket.has(202, 101)) << "on the next tick";
    getest::runFrame();
    getest::runFrame();
    ASSERT_TRUE(sinkSocket.has(202, 101));
    // Table and chair are both ffff, which asks for any seat, followed by the two bytes 01 00. A
    // request for a given seat carries its numbers there instead, low byte first.
    EXPECT_EQ(hex(sinkSocket.sent.back().body), "ffffffff0100");
}

TEST_F(CRoomLayerMatchPeerTest, rankPageOpensAtOnceOnWifiAndAfterAYesAwayFromIt) {
    openMatchRoom();
    ge::MenuItemLabel* link = room->GetMatchInfo().link;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(text(dynamic_cast<ge::Label*>(link->getLabel())), "比赛排行");
    const std::string page = web.BaseUrl() + "match/rank?kindid=3&serverid=12&top=10&userid=1001&pass=" + kMatchRoomDigest;
    tapNode(link);
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->GetUrl(), page);
    EXPECT_EQ(webPage()->GetMode(), 1);
    EXPECT_EQ(messageBox(), nullptr);
    // webPage() finds a page by its tag, so the first page must go or the checks after the second
    // tap would find it again.
    webPage()->removeFromParent();

    host::Environment::current().wifiReachable = false;
    tapNode(link);
    CPopupLayer* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetMessage(), "非wifi网络下浏览会消耗运营商流量，是否继续？");
    EXPECT_EQ(box->GetButtonStyle(), kMessageBoxTwoButtons);
    // Button 1 is the no and button 0 the yes.
    tapNode(box->GetButton(1));
    EXPECT_EQ(webPage(), nullptr) << "no opens nothing";
    // Time passes before the link is tapped again, since messageBox() would take an old box that
    // is still there for the new one.
    tick();
    tick();
    tapNode(link);
    ASSERT_NE(messageBox(), nullptr);
    tapNode(messageBox()->GetButton(0));
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->GetUrl(), page);
}

// The user id is unsigned: ids of 2^31 and above stay positive in the page's address.
TEST_F(CRoomLayerMatchPeerTest, rankPageCarriesLargeUserIdsUnsigned) {
    openMatchRoom();
    // The id changes after the room was opened and still shows up in the page, so the address is
    // put together at the tap.
    data->GetOwnUser().userID = 3000000000u;
    tapNode(room->GetMatchInfo().link);
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->GetUrl(),
              web.BaseUrl() + "match/rank?kindid=3&serverid=12&top=10&userid=3000000000&pass=" + kMatchRoomDigest);
}

} // namespace
