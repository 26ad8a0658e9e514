// The game road of tools/play-game.sh: from the start straight into the lobby's game, signed in
// as a visitor, through its hot update and room list into its room and a seat, by itself. Headless
// the game then runs a given number of seconds and its screenshot ends the road; in a window the
// game is the player's once seated. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "client/road/RunRoad.h"

// The steps up to the seated game; with seconds above 0 a last one lets the game run that long
// and takes its screenshot, "game".
std::vector<RoadKit::Step> GameRoadSteps(float seconds);

// The application delegate of game road runs (PLAZA_PLAY_GAME set): the usual controller, then
// the game road. Headless its end is the run's; in a window only a failed road ends the run.
class GameRoadController : public AppController {
    HOST_DECLARE_CLASS(GameRoadController, AppController)
public:
    static void registerClass();
    bool didFinishLaunching(host::Application& app) override;

private:
    std::unique_ptr<RunRoad> m_road;
};
