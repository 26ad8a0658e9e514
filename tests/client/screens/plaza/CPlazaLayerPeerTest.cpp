// The plaza's road into a room against the game-server simulator of tools/sim: a tap on the
// game opens its room list, a tap on the room makes the plaza's room connection connect to the
// room record's address and port and log on with 201/102.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/support/PlazaFixture.h"
#include "support/PeerProcess.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

class CPlazaLayerPeerTest : public plazatest::PlazaFixture {
protected:
    void TearDown() override {
        if (game) game->stop();
        PlazaFixture::TearDown();
    }
    rapidjson::Document waitForPacket(const std::string& command) { return waitForPeerPacket(*game, command); }

    std::unique_ptr<ge::test::PeerProcess> game;
};

TEST_F(CPlazaLayerPeerTest, aTappedRoomIsConnectedToAndLoggedOnTo) {
    game = std::make_unique<ge::test::PeerProcess>();
    ASSERT_TRUE(game->start("lobby_server.py", {"--role", "game"})) << game->error();
    tagOwnUserData& user = data->GetOwnUser();
    user.userID = 1001;
    std::snprintf(user.passwordDigest, sizeof user.passwordDigest, "%s", "e10adc3949ba59abbe56e057f20f883e");
    addType(1, "棋牌游戏");
    ASSERT_TRUE(addKind(1, 1, "演示游戏", "demo"));
    addServer(1, 1, "演示房间", 12, 0, game->port());

    CPlazaLayer* plaza = CPlazaLayer::create();
    ASSERT_NE(plaza, nullptr);
    scene->addChild(plaza);
    tapNode(plaza->GetGameList()->getItem(0));
    tick();
    tick();
    ASSERT_NE(plaza->GetRoomList(), nullptr);
    ASSERT_EQ(plaza->GetRoomList()->GetRoomCells().size(), 1u);
    tapNode(plaza->GetRoomList()->GetRoomCells()[0]);

    rapidjson::Document logon = waitForPacket("201/102");
    ASSERT_TRUE(logon.HasMember("packet")) << "no room logon reached the game server";
    EXPECT_TRUE(logon["packet"]["sizeOk"].GetBool());
    EXPECT_TRUE(logon["packet"]["layoutOk"].GetBool());
    EXPECT_EQ(plaza->GetRoomSink().GetServerItem(), list->SearchGameServer(1));
    plaza->GetRoomSink().GetSocket().CloseSocket();
}

} // namespace
