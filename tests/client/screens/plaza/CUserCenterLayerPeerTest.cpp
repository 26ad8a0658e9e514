// The user centre against the peers of tools/sim: saving the profile over its own connection to
// the lobby simulator (the 104/145 bytes, the replies and faults of 104/146, connect failures and
// cancelling), and the referral page against the web-service simulator (request bodies, what the
// replies show, claiming, and every failure leaving the page as it was).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/settings/CProtocolSettings.h"
#include "client/support/PlazaFixture.h"
#include "client/support/SocketTestSupport.h"
#include "client/ui/CButtonBar.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/SpriteHelpers.h"
#include "support/PeerProcess.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

// Holds &, =, +, a space and a Chinese character. Web requests must send it percent-encoded, while
// the lobby packet carries the same 11 bytes (8 ASCII and 3 UTF-8) unchanged.
const char* const kPassword = "p&w=1+2 中";
// 32 characters. In the packet it starts at byte 37 and the next field starts at 70, which leaves
// one zero byte after it.
const char* const kBankDigest = "0123456789abcdef0123456789abcdef";

// Puts a user centre on a real plaza and lets it talk to simulator processes over loopback. SetUp
// fills the user record first, then builds the plaza and the screen that work on it. A test starts
// the lobby or web peer it needs, which also points the shared protocol settings at that peer's
// port. Taps then set off the traffic, and the helpers pump frames until a packet, overlay or
// request can be seen. TearDown stops the peers and puts the settings back, since they outlive the
// test.
class CUserCenterLayerPeerTest : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that method. Without this check the
        // code below would go on with a fixture that is only partly built.
        if (HasFatalFailure()) return;
        CProtocolSettings& protocol = CProtocolSettings::GetInstance();
        savedLobbyHost = protocol.GetLobbyHost();
        savedLobbyPort = protocol.GetLobbyPort();
        savedWebBase = protocol.GetWebBaseUrl();
        tagOwnUserData& user = data->GetOwnUser();
        user.userID = 1001;
        user.gameID = 501001;
        // The record takes the nickname in GB encoding, while the labels are later compared with
        // UTF-8 text, so the conversion is tested on the way.
        plazatest::copyField(user.nickname, sizeof user.nickname, plazatest::gb("小明"));
        plazatest::copyField(user.passwordDigest, sizeof user.passwordDigest, kPassword);
        plazatest::copyField(user.bankPasswordDigest, sizeof user.bankPasswordDigest, kBankDigest);
        plazatest::copyField(user.profileText, sizeof user.profileText, "profile-text");
        // One past the last face, 24 faces being numbered from 0, so the screen wraps it to 1. The
        // edited face therefore differs from the record from the start, and pressing back saves
        // even if nothing was touched. Several tests rely on this.
        user.faceID = 25;
        user.gender = 1;
        user.profileChoice = 0;
        // Order 2 is the blue membership; the referral test looks for the blue diamond because of
        // it.
        user.memberOrder = 2;
        addType(1, "棋牌游戏");
        ASSERT_TRUE(addKind(1, 1, "演示游戏", "demo"));
        plaza = CPlazaLayer::create();
        ASSERT_NE(plaza, nullptr);
        scene->addChild(plaza);
        screen = CUserCenterLayer::create();
        ASSERT_NE(screen, nullptr);
        // The recorder and the plaza are handed over before the tab is opened and before the
        // screen joins the tree.
        screen->SetOverlays(&overlays);
        screen->SetPlaza(plaza);
        screen->OpenInfoTab();
        plaza->addChild(screen);
        getest::runFrame();
    }
    void TearDown() override {
        // Either peer may be null, as a test starts just what it needs. A test that stopped its
        // own peer comes through here again with the same object.
        if (lobby) lobby->stop();
        if (web) web->stop();
        CProtocolSettings& protocol = CProtocolSettings::GetInstance();
        protocol.SetLobbyAddress(savedLobbyHost, savedLobbyPort);
        protocol.SetWebBaseUrl(savedWebBase);
        PlazaFixture::TearDown();
    }

    bool startLobby(const std::string& script = "{}") {
        // Assigning a new process destroys the one before, so a test can start the lobby several
        // times with different scripts.
        lobby = std::make_unique<ge::test::PeerProcess>();
        // On failure the peer's own error text goes into the test log and false is returned;
        // callers wrap the call in ASSERT_TRUE to stop there.
        if (!lobby->start("lobby_server.py", {"--role", "lobby"}, script)) {
            ADD_FAILURE() << lobby->error();
            return false;
        }
        // The port is known only once the peer runs, so the address can be set only after the
        // start.
        return CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", lobby->port());
    }
    bool startWeb(const std::string& script = "{}") {
        web = std::make_unique<ge::test::PeerProcess>();
        if (!web->start("web_service.py", {}, script)) {
            ADD_FAILURE() << web->error();
            return false;
        }
        // The base address ends in a slash because request paths such as User/GetSpreadInfo do not
        // begin with one.
        return CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" + std::to_string(web->port()) + "/");
    }
    // The lobby's record of the first client packet of that command, polled while frames go on.
    rapidjson::Document waitForPacket(const std::string& command) {
        rapidjson::Document found;
        // A new rapidjson document is null, and HasMember needs an object. Starting with an empty
        // object keeps the callers' check valid even if no answer was stored.
        found.SetObject();
        ge::test::pumpMainThreadUntil(
            [&] {
                // The peer is asked to wait just 0.05 at a time, because the frames pumped between
                // two polls are what lets the client connect and send.
                found = ge::test::parseJson(lobby->request(R"({"op": "wait", "cmd": ")" + command + R"(", "timeout": 0.05})"));
                return found.HasMember("ok") && found["ok"].GetBool();
            },
            15);
        // After 15 seconds without a match this is the last answer received, so callers test for
        // the "packet" member before they read it.
        return found;
    }
    int lobbyPacketCount() {
        rapidjson::Document all = ge::test::parseJson(lobby->request(R"({"op": "packets"})"));
        // -1 means the answer had no packet list, which keeps a failed query apart from a lobby
        // that received nothing.
        return all.HasMember("packets") ? static_cast<int>(all["packets"].Size()) : -1;
    }
    // The web service's records of a path.
    rapidjson::Document webRequests(const std::string& path) {
        return ge::test::parseJson(web->request(R"({"op": "requests", "path": ")" + path + R"("})"));
    }
    std::string lastBody(const std::string& path) {
        rapidjson::Document recorded = webRequests(path);
        // A marker that no real body equals, so a request that was never made shows up as a
        // readable mismatch instead of an access outside the array.
        if (!recorded.HasMember("requests") || recorded["requests"].Empty()) return "<none>";
        return recorded["requests"][recorded["requests"].Size() - 1]["body"].GetString();
    }
    bool pumpUntil(const std::function<bool()>& done, double seconds = 15) {
        return ge::test::pumpMainThreadUntil(done, seconds);
    }
    std::string screenToast() {
        // No toast and a toast with empty text both give an empty string; waiting for a non-empty
        // result covers both.
        auto* toast = dynamic_cast<CToastLayer*>(screen->getChildByTag(kToastLayerTag));
        return toast ? toast->GetText() : std::string();
    }
    // Opens the referral tab and waits for its summary request to end.
    void openReferral() {
        tapNode(screen->GetTabButtons()[CUserCenterLayer::kTabSpread]);
        // The overlay has to be seen arriving before its end is awaited. Otherwise the wait for
        // its absence would succeed at once, before the request had begun. A failed assertion here
        // leaves just this helper; the test itself goes on.
        ASSERT_TRUE(pumpUntil([&] { return screen->getChildByTag(kHttpClientLayerTag) != nullptr; }, 2));
        auto* request = dynamic_cast<CHttpClientLayer*>(screen->getChildByTag(kHttpClientLayerTag));
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->GetTipText(), "正在加载推荐统计信息，请稍后...");
        ASSERT_TRUE(pumpUntil([&] { return !screen->getChildByTag(kHttpClientLayerTag); }));
    }
    void showDetails() {
        // Toggle 1 leads from the summary to the details and toggle 0 leads back. The two waits
        // follow the same order as in openReferral.
        tapNode(screen->GetSpreadToggles()[1]);
        ASSERT_TRUE(pumpUntil([&] { return screen->getChildByTag(kHttpClientLayerTag) != nullptr; }, 2));
        ASSERT_TRUE(pumpUntil([&] { return !screen->getChildByTag(kHttpClientLayerTag); }));
    }
    // The last cell of a referral row (the claim button or the taken label inside).
    ge::ui::Layout* claimCell(size_t row) {
        // The row must exist, as the item is used without a check; callers assert the size of the
        // list first.
        ge::ui::Widget* item = screen->GetSpreadList()->getItem(static_cast<ssize_t>(row));
        ge::ui::Layout* last = nullptr;
        for (ge::Node* child : item->getChildren()) {
            // Children of other types are passed over and each layout replaces the one before, so
            // the last one remains. The result is null if the row has no layout.
            if (auto* layout = dynamic_cast<ge::ui::Layout*>(child)) last = layout;
        }
        return last;
    }
    static std::vector<std::string> labelTexts(ge::Node* root) {
        std::vector<std::string> texts;
        // The texts come in the order in which forEach visits the nodes, and the expected vectors
        // in the tests depend on that order.
        forEach(root, [&](ge::Node* node) {
            if (auto* label = dynamic_cast<ge::Label*>(node)) texts.push_back(label->getString());
        });
        return texts;
    }

    // Both nodes belong to the scene tree. Once the user centre has closed, screen must not be
    // used again; a test that goes on sets it to null and creates a new one.
    CPlazaLayer* plaza = nullptr;
    CUserCenterLayer* screen = nullptr;
    std::unique_ptr<ge::test::PeerProcess> lobby;
    std::unique_ptr<ge::test::PeerProcess> web;
    std::string savedLobbyHost;
    uint16_t savedLobbyPort = 0;
    std::string savedWebBase;
};

// [SECTION] Saving the profile

TEST_F(CUserCenterLayerPeerTest, savesEditedProfileInOnePacketAndWritesTheRecordOnSuccess) {
    ASSERT_TRUE(startLobby());
    tapNode(screen->GetGenderBar()->GetButtons()[1]);        // gender 2
    tapNode(screen->GetGiftPasswordBar()->GetButtons()[0]);  // ask for the bank password
    tapNode(screen->GetBackButton());
    // The overlay is expected right after the tap, before any frame is pumped for the connection.
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");

    rapidjson::Document sent = waitForPacket("104/145");
    ASSERT_TRUE(sent.HasMember("packet")) << "no 104/145 reached the lobby";
    const std::vector<uint8_t> p = bytesOfHex(sent["packet"]["payload"].GetString());
    // The bytes checked below fall out as: user ID at 0, password at 4, bank digest at 37, profile
    // text at 70, face at 134, gender at 138, the digest again at 139 and the gift password flag
    // at 172, which is the last of the 173.
    ASSERT_EQ(p.size(), 173u);
    // Starts as zeros, so the comparison also requires zero padding behind each text and in bytes
    // 135 to 137 after the face.
    std::vector<uint8_t> expected(173, 0);
    const uint32_t userID = 1001;
    // Copied in the byte order of the host: 1001 is 0x3E9, so a little-endian machine gives E9 03
    // 00 00.
    std::memcpy(expected.data(), &userID, 4);
    std::memcpy(expected.data() + 4, kPassword, std::strlen(kPassword));
    std::memcpy(expected.data() + 37, kBankDigest, 32);
    std::memcpy(expected.data() + 70, "profile-text", 12);
    expected[134] = 1;   // face 25 wraps to 1
    expected[138] = 2;
    std::memcpy(expected.data() + 139, kBankDigest, 32);
    expected[172] = 1;
    // Compared byte by byte so that a failure names the offset, which leads straight to the field.
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i], expected[i]) << "byte " << i;
    // The waiting text has moved on from connecting to saving by the time the packet is recorded.
    EXPECT_EQ(overlays.last("wait")->text, "正在修改用户信息......");
    // Face 25 shows as face 1 already: emptied, the frame shows a face again only if the
    // plaza is told of the saved one.
    plaza->GetFaceFrame()->removeAllChildren();

    // The lobby runs on its default script here, and that answers the save with a success.
    ASSERT_TRUE(pumpUntil([&] { return overlays.last("box") != nullptr; }));
    const roomtest::OverlayCall* box = overlays.last("box");
    EXPECT_EQ(box->text, "个人信息修改成功！");
    // The success box hangs on the plaza, not on the user centre, which is about to close. After a
    // failed connection the box is on the user centre instead.
    EXPECT_EQ(box->node, plaza);
    EXPECT_EQ(overlays.count("box"), 1);
    const tagOwnUserData& user = data->GetOwnUser();
    // The record now holds the wrapped face 1 and not the 25 it started with, along with the two
    // values chosen by the taps.
    EXPECT_EQ(user.faceID, 1);
    EXPECT_EQ(user.gender, 2);
    EXPECT_EQ(user.profileChoice, 1);
    // The plaza shows the new face.
    ge::Sprite* faceOne = CreateFaceSprite79(1);
    ASSERT_NE(faceOne, nullptr);
    ASSERT_FALSE(plaza->GetFaceFrame()->getChildren().empty());
    auto* shown = dynamic_cast<ge::Sprite*>(plaza->GetFaceFrame()->getChildren().at(0));
    ASSERT_NE(shown, nullptr);
    // The rectangle within the texture tells which face is drawn, so equal rectangles mean the
    // same face.
    EXPECT_TRUE(shown->getTextureRect().equals(faceOne->getTextureRect()));

    // Answers the box in place of the player. The screen leaves only after that, and the two ticks
    // give it the frames to do so.
    box->result(0);
    tick();
    tick();
    EXPECT_EQ(countChildren<CUserCenterLayer>(plaza), 0);
    EXPECT_EQ(lobbyPacketCount(), 1) << "exactly one packet";
}

TEST_F(CUserCenterLayerPeerTest, refusedOrBrokenRepliesShowBoundedTextKeepTheRecordAndClose) {
    const std::string gbText = plazatest::gb("昵称含有非法字符");
    // The first byte of the reply is the result, followed by the message in GB encoding and a zero
    // byte. Any result other than 1 is a refusal, so 02 behaves like 00. A reply with no message
    // or no data at all still brings up a box, with empty text, and a message without its zero
    // byte is read up to the end of the data.
    const struct {
        const char* name;
        std::string hex;
        std::string box;
    } cases[] = {
        {"refused with a message", "00" + hexOf(gbText) + "00", "昵称含有非法字符"},
        {"refused, empty message", "00", ""},
        {"no data at all", "", ""},
        {"message without its end", "00" + hexOf(gbText), "昵称含有非法字符"},
        {"result other than 1", "02" + hexOf(gbText) + "00", "昵称含有非法字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the screen from SetUp. Each later one needs a new screen, because
        // the case before ended with its screen closed; the plaza stays the same.
        if (!screen) {
            screen = CUserCenterLayer::create();
            ASSERT_NE(screen, nullptr);
            screen->SetOverlays(&overlays);
            screen->SetPlaza(plaza);
            screen->OpenInfoTab();
            plaza->addChild(screen);
        }
        // Old calls are dropped, or the wait below would find the previous case's box and end at
        // once.
        overlays.calls.clear();
        ASSERT_TRUE(startLobby(R"({"on": [{"when": "104/145", "steps": [{"send": "104/146", "hex": ")" + c.hex + R"("}]}]})"));
        tapNode(screen->GetBackButton());   // face 25 -> 1 is a change
        ASSERT_TRUE(pumpUntil([&] { return overlays.last("box") != nullptr; }));
        EXPECT_EQ(overlays.last("box")->text, c.box);
        // The next case depends on this as well: only while the record still says 25 does a plain
        // press of back count as a change and send a packet.
        EXPECT_EQ(data->GetOwnUser().faceID, 25);
        EXPECT_EQ(data->GetOwnUser().gender, 1);
        overlays.last("box")->result(0);
        tick();
        tick();
        EXPECT_EQ(countChildren<CUserCenterLayer>(plaza), 0);
        screen = nullptr;
        // Each case has its own script, so its lobby is ended before the next one starts.
        lobby->stop();
    }
}

TEST_F(CUserCenterLayerPeerTest, connectFailureKeepsTheScreenAndTheNextBackConnectsAgain) {
    // Nothing listens on this port, so the attempt to connect fails.
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", ge::test::unusedLoopbackPort()));
    tapNode(screen->GetGenderBar()->GetButtons()[2]);   // gender 0
    tapNode(screen->GetBackButton());
    ASSERT_TRUE(pumpUntil([&] { return overlays.last("box") != nullptr; }));
    // The text comes from the socket and is not fixed here; the test asks only that there is one.
    EXPECT_FALSE(overlays.last("box")->text.empty()) << "the socket's text";
    EXPECT_EQ(overlays.last("box")->node, screen);
    EXPECT_GE(overlays.count("closeWait"), 1);
    tick();
    tick();
    // Two ticks are enough for the screen to leave after a save, so finding it still here shows
    // that a failed connection does not close it.
    ASSERT_EQ(countChildren<CUserCenterLayer>(plaza), 1);
    // The choice made before the failure is still held, so the player need not make it again.
    EXPECT_EQ(screen->GetEditedGender(), 0);

    // The new lobby has another port than the failed attempt used. That the next press reaches it
    // shows that the address is read again for each connection.
    ASSERT_TRUE(startLobby());
    tapNode(screen->GetBackButton());
    rapidjson::Document sent = waitForPacket("104/145");
    ASSERT_TRUE(sent.HasMember("packet"));
    EXPECT_EQ(sent["packet"]["fields"]["gender"].GetInt(), 0);
    EXPECT_EQ(sent["packet"]["fields"]["faceId"].GetInt(), 1);
}

TEST_F(CUserCenterLayerPeerTest, cancellingClosesTheConnectionAndALateReplyChangesNothing) {
    // The success reply, result 01, is held back for a second, which leaves room to cancel between
    // the packet and its answer.
    ASSERT_TRUE(startLobby(R"({"on": [{"when": "104/145", "steps": [{"sleep": 1.0}, {"send": "104/146", "hex": "01"}]}]})"));
    tapNode(screen->GetBackButton());
    ASSERT_TRUE(waitForPacket("104/145").HasMember("packet"));
    // The packet alone is not enough to go by: the overlay closed below has to be the one of the
    // saving stage, so its text is awaited too.
    ASSERT_TRUE(pumpUntil([&] { return overlays.last("wait") && overlays.last("wait")->text == "正在修改用户信息......"; }));
    overlays.last("wait")->onClose();
    EXPECT_EQ(screen->GetSocket().GetSocketStatus(), CClientSocket::kStatusIdle);
    // The condition is never true, so this pumps for the full 1.8 seconds, well past the 1.0
    // second delay of the reply.
    ge::test::pumpMainThreadUntil([] { return false; }, 1.8);
    EXPECT_EQ(overlays.count("box"), 0);
    // A reply taken in after the cancel would have stored face 1 here.
    EXPECT_EQ(data->GetOwnUser().faceID, 25);
    EXPECT_EQ(countChildren<CUserCenterLayer>(plaza), 1);
}

// The lobby drops the save's connection before it answers: the player is told the connection was
// lost, the profile is not taken as saved, and the screen stays.
TEST_F(CUserCenterLayerPeerTest, aDroppedSaveIsToldAsALostConnection) {
    // The lobby reads the packet and then closes the connection without sending 104/146.
    ASSERT_TRUE(startLobby(R"({"on": [{"when": "104/145", "steps": [{"close": true}]}]})"));
    tapNode(screen->GetGenderBar()->GetButtons()[2]);   // gender 0
    tapNode(screen->GetBackButton());
    ASSERT_TRUE(pumpUntil([&] { return overlays.last("box") != nullptr; }));
    EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
    EXPECT_EQ(data->GetOwnUser().faceID, 25);
    tick();
    EXPECT_EQ(countChildren<CUserCenterLayer>(plaza), 1);
}

// [SECTION] Referral page

TEST_F(CUserCenterLayerPeerTest, referralTabPostsTheEncodedCredentialsAndShowsTheSummary) {
    // The seven numbers all differ, so a value that ends up in the wrong label cannot go
    // unnoticed.
    ASSERT_TRUE(startWeb(R"({"routes": {"User/GetSpreadInfo": {"merge": {"totalcount": 12, "effectcount": 5,
        "totalreward": 3400, "totalpay": 600, "totalpayreward": 60, "totalgame": 88, "totalgamereward": 8}}}})"));
    // The page is built from the reply, not in advance; the failure test below relies on the same
    // emptiness.
    EXPECT_TRUE(screen->GetPages()[CUserCenterLayer::kTabSpread]->getChildren().empty()) << "empty before the reply";
    openReferral();
    EXPECT_EQ(lastBody("User/GetSpreadInfo"), "userid=1001&password=p%26w%3D1%2B2%20%E4%B8%AD");
    const std::vector<std::string> expected = {"小明", "ID:501001", "推荐总人数:12人", "奖励金币:3400",
                                               "当前有效用户:5人", "充值总金额:600", "游戏总局数:88",
                                               "充值奖励:60金币", "游戏奖励:8金币"};
    // The labels are compared as one list, so their order counts as well. It is not the order of
    // the keys in the reply.
    std::vector<std::string> shown;
    for (ge::Label* label : screen->GetSpreadLabels()) shown.push_back(label->getString());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(screen->GetSpreadTitle()->getString(), "我的推荐");
    ASSERT_EQ(screen->GetSpreadToggles().size(), 2u);
    // The toggle of the view that is already showing is hidden, which leaves only the way to the
    // other one.
    EXPECT_FALSE(screen->GetSpreadToggles()[0]->isVisible());
    EXPECT_TRUE(screen->GetSpreadToggles()[1]->isVisible());
    EXPECT_TRUE(screen->GetSpreadSummary()->isVisible());
    EXPECT_FALSE(screen->GetSpreadListArea()->isVisible());
    // The animation belongs to the summary; it is gone once the details are open.
    ASSERT_NE(screen->GetClickAnimation(), nullptr);
    EXPECT_EQ(screen->GetClickAnimation()->getPosition(), ge::Vec2(853, 429));
    EXPECT_NE(findSprite(screen->GetPages()[2], "diamond_blue_32.png"), nullptr);

    // Every press of the tab reloads.
    openReferral();
    EXPECT_EQ(webRequests("User/GetSpreadInfo")["requests"].Size(), 2u);
}

TEST_F(CUserCenterLayerPeerTest, detailsReloadTheListEveryTimeAndRowsShowTheirCells) {
    // 1,200 bytes of GB2312: more than the converter's buffer holds.
    std::string longDesc;
    for (int i = 0; i < 600; ++i) longDesc += "奖";
    // Row 7 is still to be claimed and rows 8 and 9 are taken. The first two nicknames are longer
    // than a row shows, one in letters and one in Chinese, and the third row has the oversized
    // description.
    ASSERT_TRUE(startWeb(R"({"routes": {"User/listspread": {"itemList": [
        {"rewardid": 7, "nickname": "abcdefghijklmn", "gameid": 1234, "rewarddesc": "首充奖励", "rewardgold": 500,
         "timer": "2026-12-01", "getflag": 0},
        {"rewardid": 8, "nickname": "张三李四王五赵六孙七周八", "gameid": 99, "rewarddesc": "对局奖励",
         "rewardgold": 20, "timer": "2026-12-02", "getflag": 1},
        {"rewardid": 9, "nickname": "long", "gameid": 5, "rewarddesc": ")" + longDesc + R"(", "rewardgold": 1,
         "timer": "", "getflag": 1}]}}})"));
    openReferral();
    showDetails();
    EXPECT_EQ(lastBody("User/listspread"), "userid=1001&password=p%26w%3D1%2B2%20%E4%B8%AD&top=10");
    EXPECT_EQ(screen->GetSpreadTitle()->getString(), "推荐人详情");
    EXPECT_EQ(screen->GetClickAnimation(), nullptr);
    EXPECT_FALSE(screen->GetSpreadSummary()->isVisible());
    EXPECT_TRUE(screen->GetSpreadListArea()->isVisible());
    ASSERT_NE(screen->GetSpreadList(), nullptr);
    ASSERT_EQ(screen->GetSpreadList()->getItems().size(), 3u);
    // The labels of a row run name, game ID, description, reward, so index 2 is the description. A
    // row with too few labels makes at() throw, which fails the test.
    const std::string cut = labelTexts(screen->GetSpreadList()->getItem(2)).at(2);
    // The full text is 600 characters of 3 bytes, 1,800 bytes in UTF-8, so a label below 1,024
    // bytes has been cut. The lower bound rejects one that lost far more than it had to.
    EXPECT_GT(cut.size(), 900u);
    EXPECT_LT(cut.size(), 1024u);
    EXPECT_EQ(longDesc.compare(0, cut.size(), cut), 0) << "cut at a whole character";
    // Fourteen letters are shortened to ten. There is no fifth text because this reward is
    // unclaimed and its last cell holds a button.
    EXPECT_EQ(labelTexts(screen->GetSpreadList()->getItem(0)),
              (std::vector<std::string>{"abcdefghij", "1234", "首充奖励", "500"}));
    // Twelve Chinese characters are shortened to ten as well, so the limit counts characters and
    // not bytes.
    EXPECT_EQ(labelTexts(screen->GetSpreadList()->getItem(1)),
              (std::vector<std::string>{"张三李四王五赵六孙七", "99", "对局奖励", "20", "已领取"}));
    // The button carries the reward ID as its tag, 7 for this row, and that is how tests find it.
    auto* claim = dynamic_cast<ge::ui::Button*>(claimCell(0)->getChildByTag(7));
    ASSERT_NE(claim, nullptr);

    tapNode(screen->GetSpreadToggles()[0]);
    EXPECT_TRUE(screen->GetSpreadSummary()->isVisible());
    EXPECT_EQ(screen->GetSpreadTitle()->getString(), "我的推荐");
    showDetails();
    // Going back to the summary and opening the details again sends a second request; the first
    // list is not reused.
    EXPECT_EQ(webRequests("User/listspread")["requests"].Size(), 2u);
}

TEST_F(CUserCenterLayerPeerTest, claimReplacesOnlyThatRowsButtonAndARefusalKeepsIt) {
    // The first claim gets the success, which is good for one use, and each later one gets the
    // refusal. The tests can therefore claim twice without a new script.
    ASSERT_TRUE(startWeb(R"({"routes": {
        "User/listspread": {"items": 2, "itemMerge": [{"index": 0, "set": {"rewardid": 31, "getflag": 0}},
                                                       {"index": 1, "set": {"rewardid": 32, "getflag": 0}}]},
        "User/getreward": [{"merge": {"errordesc": "领取成功，获得500金币"}, "times": 1},
                           {"error": "奖励已领取过", "errorcode": 3}]}})"));
    openReferral();
    showDetails();
    ASSERT_EQ(screen->GetSpreadList()->getItems().size(), 2u);
    // Claims the second row first, so a claim that went to the top row by mistake would show in
    // the body and in the cells.
    tapNode(claimCell(1)->getChildByTag(32));
    ASSERT_TRUE(pumpUntil([&] { return overlays.last("box") && !screen->getChildByTag(kHttpClientLayerTag); }));
    // The awardid sent is the rewardid of the row that was tapped.
    EXPECT_EQ(lastBody("User/getreward"), "userid=1001&password=p%26w%3D1%2B2%20%E4%B8%AD&awardid=32");
    EXPECT_EQ(overlays.last("box")->text, "领取成功，获得500金币");
    EXPECT_EQ(labelTexts(claimCell(1)), std::vector<std::string>{"已领取"});
    EXPECT_EQ(claimCell(1)->getChildByTag(32), nullptr);
    ASSERT_NE(dynamic_cast<ge::ui::Button*>(claimCell(0)->getChildByTag(31)), nullptr) << "the other row keeps its button";

    tapNode(claimCell(0)->getChildByTag(31));
    // A refusal is told by a toast on the screen and a success by a box, so the number of boxes
    // stays at 1 below.
    ASSERT_TRUE(pumpUntil([&] { return !screenToast().empty(); }));
    EXPECT_EQ(screenToast(), "奖励已领取过");
    EXPECT_NE(dynamic_cast<ge::ui::Button*>(claimCell(0)->getChildByTag(31)), nullptr);
    EXPECT_EQ(overlays.count("box"), 1);
}

TEST_F(CUserCenterLayerPeerTest, emptyListToastsAndShowsOnlyTheHeader) {
    ASSERT_TRUE(startWeb(R"({"routes": {"User/listspread": {"items": 0}}})"));
    openReferral();
    showDetails();
    // This toast goes through the overlay recorder, unlike the refusal texts, which are read from
    // a toast layer on the screen itself.
    ASSERT_NE(overlays.last("toast"), nullptr);
    EXPECT_EQ(overlays.last("toast")->text, "您没有推荐人奖励信息，请先推荐好友玩游戏试试吧！");
    EXPECT_EQ(overlays.last("toast")->style, 200);
    EXPECT_EQ(overlays.last("toast")->position, 1);
    // The list widget is created even with no rows, so the test can ask for its items and find
    // none.
    ASSERT_NE(screen->GetSpreadList(), nullptr);
    EXPECT_TRUE(screen->GetSpreadList()->getItems().empty());
    EXPECT_NE(findSprite(screen->GetSpreadListArea(), "usercenter/spread_list_head.png"), nullptr);
}

TEST_F(CUserCenterLayerPeerTest, failedSummaryRepliesToastAndLeaveThePageAsItWas) {
    const struct {
        const char* name;
        const char* answer;
        // Only the start is compared, because the status 500 text goes on with a reason that the
        // test does not fix.
        const char* toastPrefix;
    } cases[] = {
        {"status 500", R"({"status": 500})", "网络错误,错误码(500),错误原因("},
        {"not JSON", R"({"text": "not json"})", "数据解析错误，请稍后重试！"},
        {"a key missing", R"({"omit": ["totalcount"]})", "数据解析错误，请稍后重试！"},
        {"refused", R"({"error": "账号状态异常", "errorcode": 2})", "账号状态异常"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startWeb(std::string(R"({"routes": {"User/GetSpreadInfo": )") + c.answer + "}}"));
        // The same screen serves all four cases, so the toast of the previous one has to go before
        // the next request.
        screen->removeChildByTag(kToastLayerTag);
        openReferral();
        const std::string toast = screenToast();
        // rfind with position 0 can match only at the very start, so a result of 0 means the toast
        // begins with the prefix.
        EXPECT_EQ(toast.rfind(c.toastPrefix, 0), 0u) << toast;
        EXPECT_TRUE(screen->GetPages()[CUserCenterLayer::kTabSpread]->getChildren().empty());
        web->stop();
    }
}

} // namespace
