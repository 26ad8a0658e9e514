// Login screen against the lobby simulator of tools/sim: connect, the 101/101 bytes, the user
// record and game list, the plaza; a refused logon, a dropped one and a failed connect.
#include "client/support/LoginLayerFixture.h"

#include <string>

#include <rapidjson/document.h>

#include "support/PeerProcess.h"

#include "client/app/CMD5Checksum.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/screens/CPlazaLayer.h"
#include "platform/Device.h"

namespace {

// Adds a lobby process to the login fixture. A test picks the lobby's behaviour in startLobby,
// then drives the layer and pumps the main thread until the overlay recorder or the plaza counter
// shows the result.
class CLoginLayerPeerTest : public logintest::LoginLayerFixture {
protected:
    // Call this before ConnectServer: the port is known only once the process has started, and the
    // settings must point to it. A failed ASSERT in here leaves this helper only, not the test
    // that called it.
    void startLobby(const std::string& world = std::string()) {
        peer = std::make_unique<ge::test::PeerProcess>();
        ASSERT_TRUE(peer->start("lobby_server.py", {"--role", "lobby"}, world)) << peer->error();
        ASSERT_TRUE(CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", peer->port()));
    }
    // The peer is null in a test that never started a lobby. It is stopped before the base fixture
    // is taken down.
    void TearDown() override {
        if (peer) peer->stop();
        LoginLayerFixture::TearDown();
    }
    // A reply that does not parse, or is not an object, becomes an empty object, so callers can go
    // straight to HasMember and fail there with a clear message.
    rapidjson::Document request(const std::string& json) {
        rapidjson::Document doc;
        doc.Parse(peer->request(json, 20000).c_str());
        if (doc.HasParseError() || !doc.IsObject()) doc.SetObject();
        return doc;
    }
    std::unique_ptr<ge::test::PeerProcess> peer;
};

TEST_F(CLoginLayerPeerTest, signsInWithTheExactLogonAndGoesToThePlaza) {
    startLobby();
    // Clears the shared user record, so the ids and gold checked below must come from this logon.
    CPlazaData::GetInstance()->GetOwnUser() = tagOwnUserData{};
    layer->ApplyAccount("player", "abc12345", 1, 1);
    // The counter belongs to the class and may already be above zero, so only its growth is
    // checked.
    const int plazasBefore = CPlazaLayer::GetCreatedCount();
    layer->ConnectServer();
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接服务器......");
    EXPECT_EQ(overlays.last("wait")->style, 1);

    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return CPlazaLayer::GetCreatedCount() > plazasBefore; }, 20));
    // The second recorded call is again a "wait": the text changes from connecting to logging on
    // with no removal in between.
    EXPECT_EQ(overlays.calls[1].kind, "wait");
    EXPECT_EQ(overlays.calls[1].text, "正在登录游戏大厅......");
    EXPECT_FALSE(layer->IsLogonPending());

    // Asks the simulator for the logon packet it received, already split into named fields.
    auto reply = request(R"({"op": "wait", "cmd": "101/101", "timeout": 10})");
    ASSERT_TRUE(reply.HasMember("packet"));
    const auto& packet = reply["packet"];
    EXPECT_TRUE(packet["sizeOk"].GetBool());
    const auto& fields = packet["fields"];
    // 8 is the length of the password. The same digest is expected in the packet and in the stored
    // account.
    const std::string digest = CMD5Checksum::DigestToHex("abc12345", 8);
    EXPECT_EQ(fields["version"].GetUint(), 0x3000Du);
    EXPECT_STREQ(fields["accounts"].GetString(), "player");
    EXPECT_EQ(fields["password"].GetString(), digest);
    EXPECT_STREQ(fields["entry"].GetString(), "www");
    EXPECT_EQ(fields["deviceType"].GetUint(), 4u);
    // At most 32 characters of the identifier are expected; a shorter one is compared whole.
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
    EXPECT_EQ(stored, digest);
    EXPECT_EQ(overlays.count("box"), 0);
}

TEST_F(CLoginLayerPeerTest, refusedLogonShowsTheLobbysText) {
    startLobby(R"({"world": {"lobby": {"logon": "fail", "failText": "帐号已冻结"}}})");
    layer->ApplyAccount("player", "abc12345", 1, 0);
    layer->ConnectServer();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20));
    EXPECT_EQ(overlays.last("box")->text, "帐号已冻结");
    // Nothing may be recorded after the box, so a late overlay call would fail here.
    EXPECT_EQ(overlays.calls.back().kind, "box");
    EXPECT_FALSE(layer->IsLogonPending());
}

TEST_F(CLoginLayerPeerTest, droppedLogonRemovesTheOverlayAndSaysSo) {
    startLobby(R"({"world": {"lobby": {"logon": "close"}}})");
    layer->ApplyAccount("player", "abc12345", 1, 0);
    layer->ConnectServer();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.last("box") != nullptr; }, 20));
    EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
    // The last call is the box, so the one before it must be the removal of the waiting overlay.
    EXPECT_EQ(overlays.calls[overlays.calls.size() - 2].kind, "closeWait");
}

TEST_F(CLoginLayerPeerTest, connectErrorRemovesTheOverlayAndShowsItsText) {
    // No lobby is started here; the address points to a port on which nothing listens, so the
    // connection itself fails.
    ASSERT_TRUE(CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", ge::test::unusedLoopbackPort()));
    layer->ConnectServer();
    // Waits for the removal, not for the box, so the next check also requires the box to be up by
    // the time this pump returns. The error text itself is only required not to be empty.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return overlays.count("closeWait") > 0; }, 20));
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_FALSE(overlays.last("box")->text.empty());
    EXPECT_EQ(overlays.last("box")->style, 1);
}

} // namespace
