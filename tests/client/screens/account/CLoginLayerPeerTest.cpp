// Login screen against the lobby simulator of tools/sim: connect, the 101/101 bytes, the user
// record and game list, the plaza; a refused logon, a dropped one and a failed connect.
#include "client/support/LoginLayerFixture.h"

#include <regex>
#include <string>

#include <rapidjson/document.h>

#include "support/PeerProcess.h"

#include "base/CMD5Checksum.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/support/SocketTestSupport.h"
#include "client/ui/ScreenOverlays.h"
#include "engine/network/NetworkTestSupport.h"
#include "platform/Device.h"

namespace {

// Runs the screen against up to two simulator processes, a lobby and a web service. Starting one
// also points CProtocolSettings at its port, so it must happen before the layer connects or asks
// for its notice.
class CLoginLayerPeerTest : public logintest::LoginLayerFixture {
protected:
    // The text is the simulator's script; without one it plays its default world. The port is
    // known only after start, so the address is set last. A failed ASSERT leaves only this helper,
    // not the test that called it. A second call replaces the earlier process.
    void startLobby(const std::string& world = std::string()) {
        peer = std::make_unique<ge::test::PeerProcess>();
        ASSERT_TRUE(peer->start("lobby_server.py", {"--role", "lobby"}, world)) << peer->error();
        ASSERT_TRUE(CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", peer->port()));
    }
    void startWebService(const std::string& script = "{}") {
        web = std::make_unique<ge::test::PeerProcess>();
        ASSERT_TRUE(web->start("web_service.py", {}, script)) << web->error();
        // The base URL ends in a slash because request paths such as Topic/ListNotice follow it
        // directly.
        ASSERT_TRUE(CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" + std::to_string(web->port()) + "/"));
    }
    void TearDown() override {
        // Either pointer is null in a test that did not start that peer.
        if (peer) peer->stop();
        if (web) web->stop();
        LoginLayerFixture::TearDown();
    }
    // Sends one command to the lobby simulator and parses its reply. The 20000 ms allowed here is
    // longer than the 10 s timeouts inside the commands, so the simulator can report its own
    // timeout first.
    rapidjson::Document request(const std::string& json) {
        rapidjson::Document doc;
        doc.Parse(peer->request(json, 20000).c_str());
        // A reply that is not an object becomes an empty one, because HasMember may only be called
        // on an object. The caller's check for "packet" or "event" then fails as an ordinary test
        // failure.
        if (doc.HasParseError() || !doc.IsObject()) doc.SetObject();
        return doc;
    }
    std::unique_ptr<ge::test::PeerProcess> peer;
    std::unique_ptr<ge::test::PeerProcess> web;
};

TEST_F(CLoginLayerPeerTest, signsInWithTheExactLogonAndGoesToThePlaza) {
    startLobby();
    // Clears the record, so the values checked below can only come from this logon's answer.
    CPlazaData::GetInstance()->GetOwnUser() = tagOwnUserData{};
    layer->ApplyAccount("player", "abc12345", 1, 1);
    // Taken before connecting, so that the wait below is for a plaza made by this logon and not
    // for one left by an earlier test.
    const CPlazaLayer* plazaBefore = CPlazaLayer::GetCurrent();
    layer->ConnectServer();
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");
    EXPECT_EQ(overlays.last("wait")->style, 1);

    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return plazaMadeSince(plazaBefore); }, 20));
    // Call 0 is the connecting overlay checked above; once connected, the logon text follows as
    // call 1.
    EXPECT_EQ(overlays.calls[1].kind, "wait");
    EXPECT_EQ(overlays.calls[1].text, "正在登录游戏大厅......");
    EXPECT_FALSE(layer->IsLogonPending());

    auto reply = request(R"({"op": "wait", "cmd": "101/101", "timeout": 10})");
    ASSERT_TRUE(reply.HasMember("packet"));
    const auto& packet = reply["packet"];
    EXPECT_TRUE(packet["sizeOk"].GetBool());
    const auto& fields = packet["fields"];
    const std::string digest = CMD5Checksum::DigestToHex("abc12345", 8);
    EXPECT_EQ(fields["version"].GetUint(), 0x3000Du);
    EXPECT_STREQ(fields["accounts"].GetString(), "player");
    EXPECT_EQ(fields["password"].GetString(), digest);
    EXPECT_STREQ(fields["entry"].GetString(), "www");
    EXPECT_EQ(fields["deviceType"].GetUint(), 4u);
    // The packet carries at most 32 characters of the device identifier; substr leaves a shorter
    // one as it is.
    EXPECT_EQ(fields["machineId"].GetString(), std::string(ge::Device::getVendorIdentifier()).substr(0, 32));

    const tagOwnUserData& own = CPlazaData::GetInstance()->GetOwnUser();
    EXPECT_EQ(own.userID, 1001u);
    EXPECT_EQ(own.gameID, 501001u);
    EXPECT_EQ(own.gold, 10000);
    EXPECT_STREQ(own.accounts, "player");
    EXPECT_TRUE(CServerListData::GetInstance()->IsGameKindExist(1));
    EXPECT_NE(CServerListData::GetInstance()->SearchGameServer(1), nullptr);

    std::string name, stored;
    CAppSettings::GetInstance()->GetLastAccount(name, stored);
    EXPECT_EQ(name, "player");
    // The settings keep the digest that went out in the packet, not the typed password.
    EXPECT_EQ(stored, digest);
    EXPECT_EQ(overlays.count("box"), 0);
}

TEST_F(CLoginLayerPeerTest, refusedLogonShowsTheLobbysText) {
    startLobby(R"({"world": {"lobby": {"logon": "fail", "failText": "帐号已冻结"}}})");
    layer->ApplyAccount("player", "abc12345", 1, 0);
    layer->ConnectServer();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20));
    EXPECT_EQ(overlays.last("box")->text, "帐号已冻结");
    // The box must be the last overlay call, so nothing is put over the lobby's text or follows
    // it.
    EXPECT_EQ(overlays.calls.back().kind, "box");
    EXPECT_FALSE(layer->IsLogonPending());
}

TEST_F(CLoginLayerPeerTest, droppedLogonRemovesTheOverlayAndSaysSo) {
    startLobby(R"({"world": {"lobby": {"logon": "close"}}})");
    layer->ApplyAccount("player", "abc12345", 1, 0);
    layer->ConnectServer();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20));
    EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
    // The waiting overlay is removed in the call just before the box, so the message does not
    // appear beneath it.
    EXPECT_EQ(overlays.calls[overlays.calls.size() - 2].kind, "closeWait");
}

// The logon time limit for one test, put back afterwards.
class LogonTimeLimit {
public:
    // The initializer list reads the old limit before the body changes it, which is what makes the
    // restore work. EXPECT is used because GoogleTest's ASSERT macros cannot be used in a
    // constructor.
    explicit LogonTimeLimit(float seconds) : m_saved(CProtocolSettings::GetInstance().GetLogonTimeout()) {
        EXPECT_TRUE(CProtocolSettings::GetInstance().SetLogonTimeout(seconds));
    }
    ~LogonTimeLimit() { CProtocolSettings::GetInstance().SetLogonTimeout(m_saved); }

private:
    float m_saved;
};

// A lobby that takes the connection and then says nothing: after the logon's time limit the
// connection is closed and the player is told it was lost.
TEST_F(CLoginLayerPeerTest, aSilentLobbyIsGivenUpAfterTheLogonTimeLimit) {
    // The simulator takes the logon and then sleeps for 30 s, longer than the 20 s the test pumps,
    // so a box within that time comes from the client's own limit and not from the lobby closing.
    startLobby(R"({"connections": [{"auto": false, "steps": [{"expect": "101/101", "timeout": 30}, {"sleep": 30}]}]})");
    LogonTimeLimit limit(0.5f);
    layer->ApplyAccount("player", "abc12345", 0, 0);
    layer->ConnectServer();
    // Waits until the logon is pending before capturing, so the captured log covers the silent
    // stretch and the line that ends it.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return layer->IsLogonPending(); }, 20));
    testing::internal::CaptureStderr();
    const bool boxShown = ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(boxShown);
    EXPECT_NE(log.find("warning: CLoginLayer: the lobby did not answer the logon within 0.5 s"), std::string::npos) << log;
    EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
    EXPECT_EQ(overlays.calls[overlays.calls.size() - 2].kind, "closeWait");
    EXPECT_FALSE(layer->IsLogonPending());
    // Asks the simulator whether it saw the connection close. The flag above would also be false
    // if the client only forgot the logon and left the socket open.
    auto closed = request(R"({"op": "waitEvent", "event": "closed", "timeout": 10})");
    EXPECT_TRUE(closed.HasMember("event")) << "the connection is closed";
    EXPECT_EQ(overlays.count("box"), 1);
}

// Events reach the screen one per frame, so an answer of thousands of records takes many times
// the limit to hand over; the lobby is not silent meanwhile and the logon goes on to the plaza.
TEST_F(CLoginLayerPeerTest, aLongAnswerReachesThePlazaThoughItsHandOverOutlastsTheLimit) {
    constexpr int kMessages = 400;
    constexpr int kServersPerMessage = 10;
    std::string servers;
    for (int m = 0; m < kMessages; ++m) {
        std::string items;
        for (int i = 0; i < kServersPerMessage; ++i) {
            // Gives each server its own ID from 1 to 4000: message 0, item 0 is 1, and message
            // 399, item 9 is 399 * 10 + 9 + 1 = 4000. The count at the end relies on no two being
            // the same.
            const int id = m * kServersPerMessage + i + 1;
            items += std::string(items.empty() ? "" : ",") + R"({"server_id": )" + std::to_string(id) +
                     R"(, "kind_id": 1, "name": "room", "port": 0})";
        }
        // Each message ends in a comma because the script puts the closing listFinished and
        // logonFinished after the last one.
        servers += R"({"msg": "gameServers", "args": {"items": [)" + items + "]}},";
    }
    startLobby(R"({"connections": [{"auto": false, "steps": [{"expect": "101/101", "timeout": 30}, {"batch": [
        {"msg": "userRecord", "args": {"user_id": 1001, "game_id": 501001, "accounts": "player"}},
        {"msg": "gameTypes", "args": {"items": [{"type_id": 1, "name": "t"}]}},
        {"msg": "gameKinds", "args": {"items": [{"kind_id": 1, "type_id": 1, "name": "k", "folder": "demo"}]}},
        {"send": "0/1"},)" + servers + R"(
        {"msg": "listFinished"}, {"msg": "logonFinished"}]}, {"sleep": 30}]}]})");
    // 2 s is 120 frames here, time enough for the peer to start answering; the answer takes
    // over 400.
    LogonTimeLimit limit(2.0f);
    layer->ApplyAccount("player", "abc12345", 0, 0);
    const CPlazaLayer* plazaBefore = CPlazaLayer::GetCurrent();
    layer->ConnectServer();
    // Ends on either outcome, so a logon given up by mistake fails at once and not after 60 s. At
    // 60 frames a second the 400 server messages alone need about 6.7 s, more than three times the
    // 2 s limit.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil(
        [&] { return plazaMadeSince(plazaBefore) || overlays.count("box") > 0; }, 60));
    EXPECT_EQ(overlays.count("box"), 0);
    EXPECT_TRUE(plazaMadeSince(plazaBefore));
    // Shows that the whole list was handed over before the plaza was reached, not just its first
    // part.
    EXPECT_EQ(CServerListData::GetInstance()->GetServerCountOfKind(1), size_t(kMessages * kServersPerMessage));
}

// A lobby that answers in part and then stops is given up once it has been silent for the
// limit, and the log says it fell silent rather than that it never answered.
TEST_F(CLoginLayerPeerTest, aLobbyThatFallsSilentMidAnswerIsGivenUpWithTheTrueLine) {
    // The lobby sends the user record, then 0/1 after 0.3 s, then nothing. The expected log counts
    // one message heard, so the 0/1 is not counted as part of the answer.
    startLobby(R"({"connections": [{"auto": false, "steps": [{"expect": "101/101", "timeout": 30},
        {"msg": "userRecord", "args": {"user_id": 1001, "game_id": 501001, "accounts": "player"}},
        {"sleep": 0.3}, {"send": "0/1"}, {"sleep": 30}]}]})");
    LogonTimeLimit limit(1.0f);
    layer->ApplyAccount("player", "abc12345", 0, 0);
    layer->ConnectServer();
    testing::internal::CaptureStderr();
    const bool boxShown = ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(boxShown);
    EXPECT_NE(log.find("warning: CLoginLayer: the lobby fell silent for 1 s during the logon; messages heard: 1"),
              std::string::npos)
        << log;
    // The two warnings exclude each other: once a record has arrived, the line about a lobby that
    // never answered would be untrue.
    EXPECT_EQ(log.find("did not answer"), std::string::npos) << log;
    EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
    EXPECT_FALSE(layer->IsLogonPending());
}

// Keep-alives are no answer: a lobby that only keeps the connection alive is silent. One that
// streams records without end is alive, and is given up at the whole logon's ceiling.
TEST_F(CLoginLayerPeerTest, keepAlivesAreNoAnswerAndAnEndlessAnswerMeetsTheCeiling) {
    // 150 records 0.1 s apart make about 15 s of answer. The gaps stay far below the 1 s silence
    // limit while the whole runs well past the 3 s ceiling, so only the ceiling can end it.
    std::string stream;
    for (int i = 0; i < 150; ++i) {
        stream += R"({"msg": "gameTypes", "args": {"items": [{"type_id": 1, "name": "t"}]}}, {"sleep": 0.1},)";
    }
    // In the first row a keep-alive arrives each 0.2 s, about five within the 1 s limit, and the
    // logon must still count as unanswered. The script is a std::string because the second row is
    // joined at run time.
    const struct {
        const char* name;
        std::string script;
        const char* logged;
    } cases[] = {
        {"keep-alives only",
         R"({"keepAlive": {"interval": 0.2, "hex": "01020304"},
             "connections": [{"auto": false, "steps": [{"expect": "101/101", "timeout": 30}, {"sleep": 30}]}]})",
         "warning: CLoginLayer: the lobby did not answer the logon within 1 s"},
        {"records without end",
         R"({"connections": [{"auto": false, "steps": [{"expect": "101/101", "timeout": 30},)" + stream +
             R"({"sleep": 30}]}]})",
         "warning: CLoginLayer: the lobby logon took more than 3 s in all (PLAZA_MAX_LOGON_SECONDS)"},
    };
    // Sets the silence limit to 1 s and the ceiling for the whole logon to 3 s, for both rows.
    LogonLimits limits(1.0f, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the box of the first row would end the second row's wait at once.
        overlays.calls.clear();
        startLobby(c.script);
        layer->ApplyAccount("player", "abc12345", 0, 0);
        layer->ConnectServer();
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return layer->IsLogonPending(); }, 20));
        testing::internal::CaptureStderr();
        const bool boxShown = ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 30);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(boxShown);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
        EXPECT_EQ(overlays.calls[overlays.calls.size() - 2].kind, "closeWait");
        EXPECT_FALSE(layer->IsLogonPending());
        auto closed = request(R"({"op": "waitEvent", "event": "closed", "timeout": 10})");
        EXPECT_TRUE(closed.HasMember("event")) << "the connection is closed";
    }
}

TEST_F(CLoginLayerPeerTest, connectErrorRemovesTheOverlayAndShowsItsText) {
    // Nothing listens on this port, so the connect itself fails and no logon is sent.
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", ge::test::unusedLoopbackPort()));
    layer->ConnectServer();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.count("closeWait") > 0; }, 20));
    ASSERT_NE(overlays.last("box"), nullptr);
    // Only checked for being there, because the wording of a connect error is not fixed by this
    // test.
    EXPECT_FALSE(overlays.last("box")->text.empty());
    EXPECT_EQ(overlays.last("box")->style, 1);
}

TEST_F(CLoginLayerPeerTest, noticeTitleShowsAndAutoLoginWaitsForTheReply) {
    // No lobby is needed: the test only looks for the connecting overlay, which appears whether or
    // not the connection succeeds.
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", ge::test::unusedLoopbackPort()));
    CAppSettings* settings = CAppSettings::GetInstance();
    settings->LoadConfig();
    // Auto login signs in with the stored digest, so the account gets one here; the next test
    // shows what an empty digest does.
    settings->AddAccount("auto1", CMD5Checksum::DigestToHex("abc12345", 8));
    settings->SetAutoLogin(true);
    startWebService(R"({"routes": {"Topic/ListNotice": {"itemList": [{"classcode": 2, "id": 1, "newsdate": "",
        "newstitle": "今晚维护", "siteid": 1, "newsdetail": ""}]}}})");
    // Made only now, because the layer takes the saved account and asks for its notice as it is
    // built. Passing false leaves the reply pending, so the state before it can be checked.
    makeLayer(false);
    EXPECT_EQ(layer->GetAccount(), "auto1");
    EXPECT_EQ(overlays.count("wait"), 0);   // not before the notice reply

    auto recorded = ge::test::parseJson(web->request(R"({"op": "wait", "path": "Topic/ListNotice", "timeout": 20})"));
    ASSERT_TRUE(recorded.HasMember("request"));
    EXPECT_STREQ(recorded["request"]["method"].GetString(), "POST");
    EXPECT_STREQ(recorded["request"]["body"].GetString(), "top=1&website=1&classcode=2");
    // The reply does two things: it sets the notice title and it starts the auto login, whose
    // overlay is checked below.
    waitForNoticeReply();
    EXPECT_EQ(layer->GetNoticeText(), "今晚维护");
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");
}

TEST_F(CLoginLayerPeerTest, failedNoticeWelcomesAndAnAccountWithoutDigestDoesNotAutoLogin) {
    CAppSettings* settings = CAppSettings::GetInstance();
    settings->LoadConfig();
    settings->AddAccount("nodigest", "");
    settings->SetAutoLogin(true);
    makeLayer();   // nothing answers on the web base of the fixture
    EXPECT_EQ(layer->GetNoticeText(), "欢迎来到我爱墨岚游戏中心");
    // A missing event cannot be waited for, so this gives a mistaken auto login 0.3 s to show its
    // overlay before the count is checked.
    ge::test::pumpMainThreadFor(0.3);
    EXPECT_EQ(overlays.count("wait"), 0);
}

TEST_F(CLoginLayerPeerTest, visitorRoadPostsTheIdentityThenSignsInAfterTheDialog) {
    startLobby();
    startWebService();
    // The layer is made again after both peers run, so that its notice request goes to this web
    // service.
    makeLayer();
    layer->RequestVisitorAccount();
    auto recorded = ge::test::parseJson(web->request(R"({"op": "wait", "path": "User/Visitor", "timeout": 20})"));
    ASSERT_TRUE(recorded.HasMember("request"));
    const std::string body = recorded["request"]["body"].GetString();
    EXPECT_TRUE(recorded["request"]["paramsOk"].GetBool());
    const std::string machine = ge::Device::getVendorIdentifier();
    // Checks the order and shape of the form: "vp" and eight digits as account, a nickname of
    // percent-encoded bytes with four digits, and a password of eight lower-case letters or
    // digits. The repeated nickname byte is group 1, so the machine serial is group 2.
    const std::regex shape("^accounts=vp[0-9]{8}&nickname=(%[0-9A-F]{2})+[0-9]{4}&password=[a-z0-9]{8}"
                           "&userentrypoint=www&cooperchannel=CC_Velmor&devicetype=4&machineserical=(.*)$");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(body, m, shape)) << body;
    EXPECT_EQ(m[2].str(), PercentEncodeFormText(machine));

    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return layer->getChildByTag(kShowInfoLayerTag) != nullptr; }, 20));
    auto* info = dynamic_cast<CShowInfoLayer*>(layer->getChildByTag(kShowInfoLayerTag));
    ASSERT_NE(info, nullptr);
    std::string account, password;
    // Values 0 and 2 are the first and third fields of the posted form, the account and the
    // password. Both are made up at random, so the expected dialog lines are built from the
    // request.
    layer->GetVisitorRequest().GetValue(0, account);
    layer->GetVisitorRequest().GetValue(2, password);
    const std::vector<std::string> lines = {"生成游客身份成功！", "账号：" + account, "密码：" + password,
                                            "请在用户中心绑定手机号码，以便找回密码！"};
    EXPECT_EQ(info->GetInfoLines(), lines);

    // Taken before the dialog is closed, because closing it is what starts the logon.
    const CPlazaLayer* plazaBefore = CPlazaLayer::GetCurrent();
    info->PressClose();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return plazaMadeSince(plazaBefore); }, 20));
    const std::string digest = CMD5Checksum::DigestToHex(password.data(), static_cast<int32_t>(password.size()));
    std::string name, stored;
    CAppSettings::GetInstance()->GetLastAccount(name, stored);
    EXPECT_EQ(name, account);
    EXPECT_EQ(stored, digest);
    EXPECT_TRUE(CAppSettings::GetInstance()->GetRememberPwd());
    EXPECT_TRUE(CAppSettings::GetInstance()->GetAutoLogin());
    // Confirms at the lobby that the logon used the account just made, with the digest of the
    // password shown in the dialog.
    auto logon = request(R"({"op": "wait", "cmd": "101/101", "timeout": 10})");
    ASSERT_TRUE(logon.HasMember("packet"));
    EXPECT_EQ(logon["packet"]["fields"]["accounts"].GetString(), account);
    EXPECT_EQ(logon["packet"]["fields"]["password"].GetString(), digest);
}

} // namespace
