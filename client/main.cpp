// The plaza executable: hands the process to the host layer, which reads the settings and
// options (see --help) and runs the client's configuration checks. A headless run without a frame or time limit plays the main road
// (start-up to the plaza, see RunRoad) into the off-screen GL context and ends with its result
// (the road fails itself when it takes too long). A window runs until it is closed. With
// PLAZA_PLAY_GAME set, the game road (GameRoad) takes the place of both.
#include <string>

#include "base/Log.h"
#include "client/app/AppController.h"
#include "client/app/AppDelegate.h"
#include "client/app/PlazaLaunch.h"
#include "client/road/GameRoad.h"
#include "client/road/RunRoad.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"

namespace {

// A backstop for a run whose frames stop, so that the road's own time limit cannot act.
constexpr double kPlazaRoadSeconds = RunRoad::kRoadTimeLimit + 60;

} // namespace

int main(int argc, char** argv) {
    // The single application object. It lives in main rather than at file scope so that its
    // destructor (which ends the HTTP client and the audio engine) runs before the library's
    // own static objects are destroyed at exit.
    AppDelegate plazaAppDelegate;
    AppController::registerClass();
    RunRoadController::registerClass();
    GameRoadController::registerClass();
    bool playsRoad = false;
    const auto chooseDelegate = [&playsRoad](host::Environment& env) -> std::string {
        if (PlayGameAsked()) {
            // Its seconds are checked after this choice (a bad value stops the start).
            double seconds = 0;
            if (!PlayGameSeconds(&seconds)) seconds = 0;
            if (!env.window && env.runFrames == 0 && env.runSeconds == 0) env.runSeconds = kPlazaRoadSeconds + seconds;
            return "GameRoadController";
        }
        if (env.window || env.runFrames > 0 || env.runSeconds > 0) return "AppController";
        env.runSeconds = kPlazaRoadSeconds;
        playsRoad = true;
        return "RunRoadController";
    };
    const int code = host::ApplicationMain(argc, argv, chooseDelegate, PlazaLaunchOptions(&playsRoad));
    // Help and the version print their text and nothing after it.
    const host::Environment& env = host::Environment::current();
    if (!env.helpRequested && !env.versionRequested) ge::log("plaza: exit %d", code);
    return code;
}
