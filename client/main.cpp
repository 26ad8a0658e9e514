// The plaza executable: hands the process to the host layer with "AppController" as the
// application delegate. Headless runs without a frame or time limit play the main road (start-up
// to the plaza, see RunRoad) into the off-screen GL context and end with its result; a safety
// limit stops a road that hangs. A window runs until it is closed.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Log.h"
#include "client/app/AppController.h"
#include "client/app/AppDelegate.h"
#include "client/road/RunRoad.h"
#include "platform/host/Application.h"

namespace {

constexpr const char* kPlazaRoadSeconds = "240";

bool plazaHasOption(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
}

bool plazaHasVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

int main(int argc, char** argv) {
    // The single application object. It lives in main rather than at file scope so that its
    // destructor (which ends the HTTP client and the audio engine) runs before the library's
    // own static objects are destroyed at exit.
    AppDelegate plazaAppDelegate;
    std::vector<char*> args(argv, argv + argc);
    const bool windowed = plazaHasOption(argc, argv, "--window") || plazaHasVariable("GE_HOST_WINDOW");
    const bool limited = plazaHasOption(argc, argv, "--run-frames") || plazaHasOption(argc, argv, "--run-seconds") ||
                         plazaHasVariable("GE_HOST_RUN_FRAMES") || plazaHasVariable("GE_HOST_RUN_SECONDS");
    const bool road = !windowed && !limited;
    std::string limitOption = "--run-seconds";
    std::string limitValue = kPlazaRoadSeconds;
    if (road) {
        args.push_back(&limitOption[0]);
        args.push_back(&limitValue[0]);
    }
    args.push_back(nullptr);

    AppController::registerClass();
    RunRoadController::registerClass();
    const int code = host::ApplicationMain(static_cast<int>(args.size()) - 1, args.data(),
                                           road ? "RunRoadController" : "AppController");
    ge::log("plaza: exit %d", code);
    return code;
}
