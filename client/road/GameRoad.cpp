// The game road's steps: visitor logon, the lobby game's update, room, seat and play. Main thread.
#include "client/road/GameRoad.h"

#include <memory>
#include <string>
#include <utility>

#include "2d/node/Node.h"
#include "base/Log.h"
#include "client/app/PlazaLaunch.h"
#include "client/road/RoomRoadSteps.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/screens/account/CLoginRewardLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/screens/room/CRoomListLayer.h"
#include "client/ui/CAssetsManagerLayer.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Environment.h"
#include "platform/host/RunLoop.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"

namespace {

// Seconds the road takes up to the seated game, at most.
constexpr float kGameRoadTimeLimit = 120.0f;

// The node is there with no request overlay over its screen.
bool gameRoadFree(ge::Node* node) {
    ge::Node* scene = RoadKit::RunningScene();
    return node && RoadKit::IsShown(node) && !node->getChildByTag(kWaittingLayerTag) &&
           !node->getChildByTag(kHttpClientLayerTag) && scene && !scene->getChildByTag(kWaittingLayerTag) &&
           !scene->getChildByTag(kHttpClientLayerTag);
}

CPlazaLayer* gameRoadPlaza() {
    CPlazaLayer* plaza = RoadKit::FindOnScene<CPlazaLayer>();
    return gameRoadFree(plaza) ? plaza : nullptr;
}

// The plaza's room connection is in a started game.
bool gameRoadInGame() {
    CPlazaLayer* plaza = CPlazaLayer::GetCurrent();
    return plaza && plaza->GetRoomSink().IsInGame();
}

// Game starts the room connection gave up so far.
int gameRoadAbandonedStarts() {
    CPlazaLayer* plaza = CPlazaLayer::GetCurrent();
    return plaza ? plaza->GetRoomSink().GetAbandonedGameStarts() : 0;
}

// Games the client ended (their time or memory) so far.
int gameRoadFailedGames() {
    CPlazaLayer* plaza = CPlazaLayer::GetCurrent();
    return plaza ? plaza->GetRoomSink().GetFailedGames() : 0;
}

// The game's own scene: running, with the room's screen not on it.
ge::Node* gameRoadGameScene() {
    return gameRoadInGame() && !RoadKit::FindOnScene<CRoomLayer>() ? RoadKit::RunningScene() : nullptr;
}

} // namespace

std::vector<RoadKit::Step> GameRoadSteps(float seconds) {
    // The count of given-up starts when the seat is asked for.
    auto abandoned = std::make_shared<int>(0);
    auto failed = std::make_shared<int>(0);
    std::vector<RoadKit::Step> steps = {
        // The login screen with its notice in: the visitor button.
        {"", RoadKit::kSettleFrames,
         [] {
             CLoginLayer* login = RoadKit::FindOnScene<CLoginLayer>();
             return login && !login->GetNoticeText().empty() && gameRoadFree(login);
         },
         [] { return RoadKit::TapNode(RoadKit::FindOnScene<CLoginLayer>()->GetVisitorButton()); },
         {}},
        // The new visitor's account panel.
        {"", RoadKit::kSettleFrames,
         [] {
             CShowInfoLayer* info = RoadKit::FindOnScene<CShowInfoLayer>();
             return info && info->GetCloseButton() && RoadKit::IsShown(info);
         },
         [] { return RoadKit::TapNode(RoadKit::FindOnScene<CShowInfoLayer>()->GetCloseButton()); },
         {}},
        // The plaza's sign-in dialog.
        {"", RoadKit::kSettleFrames,
         [] {
             CLoginRewardLayer* dialog = RoadKit::FindOnScene<CLoginRewardLayer>();
             return dialog && gameRoadFree(dialog) && dialog->GetCloseButton();
         },
         [] { return RoadKit::TapNode(RoadKit::FindOnScene<CLoginRewardLayer>()->GetCloseButton()); },
         {}},
        // The game list: the first game, its hot update, then its room list.
        {"", RoadKit::kSettleFrames,
         [] {
             CPlazaLayer* plaza = gameRoadPlaza();
             return plaza && plaza->GetGameList() && plaza->GetGameList()->getItem(0) &&
                    !RoadKit::FindOnScene<CLoginRewardLayer>();
         },
         [] { return RoadKit::TapNode(gameRoadPlaza()->GetGameList()->getItem(0)); },
         {}},
        {"", RoadKit::kSettleFrames,
         [] {
             CPlazaLayer* plaza = gameRoadPlaza();
             return plaza && !plaza->getChildByTag(kAssetsManagerLayerTag) && plaza->GetRoomList() &&
                    RoadKit::IsShown(plaza->GetRoomList()) && RoadRoomCell(plaza->GetRoomList(), false);
         },
         [] { return RoadKit::TapNode(RoadRoomCell(gameRoadPlaza()->GetRoomList(), false)); },
         {}},
        // The room after its logon: the start button takes a seat.
        {"", RoadKit::kSettleFrames,
         [] {
             CRoomLayer* room = RoadKit::FindOnScene<CRoomLayer>();
             return gameRoadFree(room) && room->GetUserList() && room->GetUserList()->getItem(0);
         },
         [abandoned, failed] {
             *abandoned = gameRoadAbandonedStarts();
             *failed = gameRoadFailedGames();
             return RoadKit::TapNode(RoadKit::FindOnScene<CRoomLayer>()->GetButton(CRoomLayer::BTN_START));
         },
         {}},
    };
    // Seated: the game started and pushed a scene of its own. A start the client gave up (its
    // script's error is above) fails at once.
    RoadKit::Step seated{"", RoadKit::kSettleFrames, gameRoadInGame, [] { return true; },
                         {{"the game's own scene", gameRoadGameScene}}};
    seated.failure = [abandoned]() -> std::string {
        return gameRoadAbandonedStarts() > *abandoned
                   ? "the game did not start: its scripts failed or gave no scene (see the lines above)"
                   : "";
    };
    steps.push_back(std::move(seated));
    if (seconds > 0) {
        // A game that ends before its time is up fails here, naming its scene.
        RoadKit::Step run{"game", 1, [] { return true; }, [] { return true; },
                          {{"the running game's scene", gameRoadGameScene}}};
        run.settleSeconds = seconds;
        // One the client ended (its time or memory) fails at once, saying so.
        run.failure = [failed]() -> std::string {
            if (gameRoadFailedGames() <= *failed) return "";
            CPlazaLayer* plaza = CPlazaLayer::GetCurrent();
            return "the game was ended by the client: " + (plaza ? plaza->GetRoomSink().GetLastFailedGameText() : "");
        };
        steps.push_back(std::move(run));
    }
    return steps;
}

void GameRoadController::registerClass() {
    host::ClassRegistry::registerClass("GameRoadController", [] { return std::make_shared<GameRoadController>(); });
}

bool GameRoadController::didFinishLaunching(host::Application& app) {
    if (!AppController::didFinishLaunching(app)) return false;
    const bool window = host::Environment::current().window;
    double seconds = 0;
    if (!PlayGameSeconds(&seconds)) return false;
    m_road.reset(new RunRoad(host::Environment::current().outDirectory, GameRoadSteps(window ? 0 : static_cast<float>(seconds))));
    m_road->SetTimeLimit(kGameRoadTimeLimit + (window ? 0 : static_cast<float>(seconds)));
    m_road->SetFinishCallback([window](int code) {
        if (window && code == 0) {
            ge::logInfo("play game: seated; the game is yours (close the window to quit)");
            return;
        }
        if (window) {
            // The window shows what a player would see (the room, its toast): the game's
            // downloaded copy can be mended and the seat taken again.
            ge::logInfo("play game: the road stopped (see above); the window stays: mend the game and sit again, or "
                        "close the window to quit");
            return;
        }
        host::RunLoop::main().stop(code);
    });
    m_road->Start();
    return true;
}
