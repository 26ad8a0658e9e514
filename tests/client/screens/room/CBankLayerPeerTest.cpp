// The bank dialog's packets on a real room connection, decoded by the game-server simulator.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/CMD5Checksum.h"
#include "client/net/CClientSocket.h"
#include "client/screens/room/CBankLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/support/SocketTestSupport.h"
#include "support/PeerProcess.h"
#include "ui/UIEditBox.h"

namespace {

class CBankLayerPeerTest : public plazatest::PlazaFixture {
protected:
    // Either pointer may be null when setup or the test stopped early. The user records are
    // deleted before the base teardown, while the plaza data that owns them is still there.
    void TearDown() override {
        if (game) game->stop();
        if (data) data->DeleteAllUsers();
        PlazaFixture::TearDown();
    }
    // Blocks until the simulator has seen the command, written as main/sub like "403/450", or its
    // timeout of 10 runs out. The caller must look for "packet" in the answer before reading from
    // it.
    rapidjson::Document waitForPacket(const std::string& command) {
        return ge::test::parseJson(game->request(R"({"op": "wait", "cmd": ")" + command + R"(", "timeout": 10})"));
    }

    std::unique_ptr<ge::test::PeerProcess> game;
};

TEST_F(CBankLayerPeerTest, depositAndWithdrawReachTheGameServerAsItDecodesThem) {
    const std::string resources = ge::test::binaryDir() + "/client/Resources/platform/imgs/";
    ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resources + "login.plist", resources + "login.png");
    game = std::make_unique<ge::test::PeerProcess>();
    ASSERT_TRUE(game->start("lobby_server.py", {"--role", "game"})) << game->error();
    const std::string password = "654321";
    const std::string digest = CMD5Checksum::DigestToHex(password.data(), static_cast<int32_t>(password.size()));
    // Stores the digest of the password typed below. With any other digest the dialog would refuse
    // the input and no packet would reach the simulator.
    plazatest::copyField(data->GetOwnUser().bankPasswordDigest, sizeof data->GetOwnUser().bankPasswordDigest, digest);
    // The dialog reads the own record from the room's users, as in a room.
    auto* user = new tagRoomUser(tagRoomUser::Zeroed());
    user->userID = 77;
    user->score = 800;
    user->secondScore = 300;
    ASSERT_TRUE(data->InsertUser(user));

    CClientSocket socket;
    ASSERT_TRUE(socket.AsyncConnectByAddr(loopbackAddress(), game->port()));
    // The connect call returns before the connection stands, so the main thread is pumped until
    // the status says so. Pressing a button earlier would test a socket that is not connected yet.
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return socket.GetSocketStatus() == CClientSocket::kStatusConnected; }, 10));
    CBankLayer* bank = CBankLayer::create();
    ASSERT_NE(bank, nullptr);
    bank->SetRoomSink(&socket);
    bank->SetUser(user);
    scene->addChild(bank);
    bank->GetPasswordBox()->setText(password.c_str());
    // Both amounts are the most the record allows: "0800" is read as 800, the whole score, and 300
    // is the whole secondScore.
    bank->GetAmountBox()->setText("0800");
    bank->OnWidgetClickA(nullptr, CBankLayer::kBtnDeposit);
    bank->GetAmountBox()->setText("300");
    bank->OnWidgetClickA(nullptr, CBankLayer::kBtnWithdraw);

    const struct {
        const char* command;
        int64_t amount;
    } expected[] = {{"403/450", 800}, {"403/451", 300}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.command);
        rapidjson::Document sent = waitForPacket(e.command);
        ASSERT_TRUE(sent.HasMember("packet")) << "not decoded by the game server";
        const auto& packet = sent["packet"];
        EXPECT_TRUE(packet["sizeOk"].GetBool());
        // 8 bytes of amount, 1 zero byte, then 32 hex digits and their closing zero: 8 + 1 + 33 =
        // 42.
        EXPECT_EQ(packet["size"].GetInt(), 42);
        EXPECT_EQ(packet["fields"]["amount"].GetInt64(), e.amount);
        EXPECT_EQ(packet["fields"]["zero"].GetInt(), 0);
        EXPECT_STREQ(packet["fields"]["bankPassword"].GetString(), digest.c_str());
    }
    socket.CloseSocket();
}

} // namespace
