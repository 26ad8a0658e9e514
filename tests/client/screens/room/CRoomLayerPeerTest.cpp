// The room screen against the game-server simulator of tools/sim, through the plaza's own room
// connection: room logon 201/102 to 201/112, the users entering (202/110) in the user list and
// the own details, the start button's any-seat request byte for byte, and the seat status
// change that starts the game; a loudspeaker message reaches the bar and the message list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "base/ScriptSupport.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/ScreenOverlays.h"
#include "scripting/lua/LuaEngine.h"
#include "support/PeerProcess.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"
#include "ui/UIRichText.h"

namespace {

// The simulator is a process of its own, so nothing arrives within a single call. The test acts
// and then runs frames until the expected state holds, with a limit on the number of frames.
class CRoomLayerPeerTest : public plazatest::PlazaFixture {
protected:
    // The simulator and the script engine go before the folder with the scripts is deleted. The
    // checks are needed because the test can fail before the process or the folder exists.
    void TearDown() override {
        if (game) game->stop();
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        if (!scripts.empty()) ge::test::removeTree(scripts);
        PlazaFixture::TearDown();
    }
    rapidjson::Document waitForPacket(const std::string& command) { return waitForPeerPacket(*game, command); }
    // Up to 900 frames with 5 ms of sleep after each give the other process at least 4.5 s to
    // answer. The condition is asked once more at the end, so a change made by the last frame
    // still counts.
    bool frameUntil(const std::function<bool()>& holds) {
        for (int i = 0; i < 900 && !holds(); ++i) {
            getest::runFrame();
            usleep(5000);
        }
        return holds();
    }
    // The room connection creates the room itself, so the test has no pointer to it and searches
    // the children of the running scene. The result is null until the room is there.
    static CRoomLayer* runningRoom() {
        ge::Scene* running = director()->getRunningScene();
        if (!running) return nullptr;
        for (ge::Node* child : running->getChildren()) {
            if (auto* room = dynamic_cast<CRoomLayer*>(child)) return room;
        }
        return nullptr;
    }

    std::unique_ptr<ge::test::PeerProcess> game;
    // Stays empty until the folder is made, which tells TearDown that there is nothing to delete.
    std::string scripts;
    // The fake engine gets a pointer to this list, so the list belongs to the fixture and not to
    // the test body.
    std::vector<std::string> engineLog;
};

TEST_F(CRoomLayerPeerTest, theRoomAfterItsLogonSeatsThePlayerWhoAsksAndStartsTheGame) {
    game = std::make_unique<ge::test::PeerProcess>();
    // The other player's 777 beats the own score of 321, so the ranking checked below has to put
    // user 7 first.
    ASSERT_TRUE(game->start("lobby_server.py", {"--role", "game"}, R"({"world": {"room": {
        "self": {"accounts": "player", "score": 321},
        "users": [{"user_id": 7, "game_id": 500007, "accounts": "other", "score": 777,
                   "table_id": 0, "chair_id": 0, "status": 2}]}}})"))
        << game->error();
    tagOwnUserData& user = data->GetOwnUser();
    user.userID = 1001;
    std::snprintf(user.passwordDigest, sizeof user.passwordDigest, "%s", "e14fcd72fc01736928c70c08a0328de5");
    addType(1, "棋牌游戏");
    ASSERT_TRUE(addKind(1, 1, "演示游戏", "demo"));
    // The room entry carries the simulator's port, so a tap on its cell connects to the process
    // started above.
    addServer(1, 1, "演示房间", 12, 0, game->port());
    scripts = ge::test::makeScratchFolder("roompeer");
    roomtest::writeGameScripts(scripts, "demo");
    CAppSettings::GetInstance()->RegisterGameScriptApi();
    ge::ScriptEngineManager::getInstance()->setScriptEngine(ge::LuaEngine::getInstance());
    ge::LuaEngine::getInstance()->addSearchPath(scripts.c_str());

    CPlazaLayer* plaza = CPlazaLayer::create();
    ASSERT_NE(plaza, nullptr);
    scene->addChild(plaza);
    // The factory is set before a room is entered, so the game start at the end creates the fake
    // engine.
    plaza->GetRoomSink().SetGameEngineFactory(
        [this]() -> IRoomGameEngine* { return new roomtest::FakeGameEngine(&engineLog); });
    tapNode(plaza->GetGameList()->getItem(0));
    tick();
    tick();
    ASSERT_NE(plaza->GetRoomList(), nullptr);
    tapNode(plaza->GetRoomList()->GetRoomCells()[0]);

    // All three conditions are needed: the room can be on screen before the own details are
    // selected and while the waiting layer still covers it.
    ASSERT_TRUE(frameUntil([] {
        CRoomLayer* room = runningRoom();
        return room && room->GetSelectedUser() == 1001 && !room->getChildByTag(kWaittingLayerTag);
    })) << "the room screen with the own details after 201/112";
    CRoomLayer* room = runningRoom();
    EXPECT_EQ(data->GetPlazaStatus(), 2);
    // The two rows are the own player and the one the simulator was given.
    ASSERT_EQ(room->GetUserList()->getItems().size(), 2u);
    EXPECT_EQ(room->GetScoreRanking()[0].userID, 7u) << "the highest score first";
    EXPECT_EQ(room->GetNicknameLabel()->getString(), "player");
    EXPECT_EQ(room->GetRoomNameLabel()->getString(), "演示房间");

    tapNode(room->GetButton(CRoomLayer::BTN_START));
    rapidjson::Document seat = waitForPacket("202/101");
    ASSERT_TRUE(seat.HasMember("packet"));
    EXPECT_EQ(std::string(seat["packet"]["payload"].GetString()), "ffffffff0100");
    // The test itself does not seat the player. The simulator answers the request with a seat, and
    // that status change starts the game and moves the plaza status from 2 to 3.
    ASSERT_TRUE(frameUntil([plaza] { return plaza->GetRoomSink().IsInGame(); }))
        << "seated by the server, the game starts";
    EXPECT_EQ(data->GetPlazaStatus(), 3);

    // The simulator confirms the step on its control channel, but the message itself comes through
    // the game socket, so frames have to run before it can be read.
    const std::string sent = game->request(R"({"op": "run", "wait": true, "steps": [{"msg": "loudspeaker", "args": {"name": "other", "text": "hello all", "place": 2}}]})");
    ASSERT_NE(sent.find("\"ok\": true"), std::string::npos) << sent;
    ASSERT_TRUE(frameUntil([room] { return !room->GetMessages().empty(); }));
    EXPECT_EQ(room->GetMessages().back().kind, 1u);
    EXPECT_EQ(room->GetMessages().back().text, "other 说：hello all");
    auto* first = dynamic_cast<ge::ui::RichElementText*>(room->GetHornText()->getElements().at(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getText(), "other 说：hello all");
    // The connection is closed while the simulator still runs; TearDown stops that process
    // afterwards.
    plaza->GetRoomSink().GetSocket().CloseSocket();
}

} // namespace
