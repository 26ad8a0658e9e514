// The headless main road of ./run.sh: start-up, loading, the login screen with the registration
// and password-recovery screens submitted, login as a visitor, the sign-in dialog with the
// mobile binding, the plaza with its game list, information screens, shop with a purchase and
// share invitation, the user centre (profile, member page, referral summary and list, a new face
// saved with the lobby, the bank password changed), the first game's hot update and its room
// list, the match room with its sign-up, the room with its loudspeaker, chat, player card, gift,
// quick-recharge and bank dialogs, and a round of the demo game after the start button's seat
// request, played through the real screens by touches on the GL view against the local test
// peers, with a screenshot of each screen in the out folder. Each step checks what its screen
// shows: its key nodes are there and visible and its screenshot is not a single colour. A step
// that does not come in time or fails a check ends the run with exit code 1, naming the step.
// Main thread.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "client/app/AppController.h"
#include "client/road/RoadKit.h"

class RunRoad : public RoadKit {
public:
    // Screenshots go to outDirectory (the writable folder when empty). The main road's steps,
    // or the given ones.
    explicit RunRoad(std::string outDirectory);
    RunRoad(std::string outDirectory, std::vector<Step> steps);
    // Steps run on the director's scheduler, one check per frame.
    void Start();
    // Called once with the exit code when the road ends.
    void SetFinishCallback(const std::function<void(int)>& callback) { m_onFinish = callback; }
    // Seconds of frames the whole road may take before it fails (kRoadTimeLimit unless set).
    void SetTimeLimit(float seconds) { m_timeLimit = seconds; }

    // A named group of steps and where it goes: before or after the step called anchor.
    struct StepGroup {
        enum class Place { Before, After };
        std::string name;
        Place place;
        std::string anchor;
        std::vector<Step> steps;
    };
    // Puts each group in place, in the table's order (a later anchor may be a step an earlier
    // group brought). An anchor no step has is the road's refusal: Start fails it at once,
    // naming the group and the anchor, rather than run the steps anywhere else.
    void InsertGroups(std::vector<StepGroup> groups);
    // "" while every group found its anchor.
    const std::string& GetRefusal() const { return m_refusal; }

    // True when the PNG file reads and every pixel of it has one colour.
    static bool IsSingleColourImage(const std::string& path);

    // Seconds a step may wait for its screen.
    static constexpr float kStepTimeLimit = 30.0f;
    // Seconds the whole road may take.
    static constexpr float kRoadTimeLimit = 240.0f;

private:
    void Tick(float delta);
    void Finish(int code);
    // The step's name in the log: its own, else its number after the last named step.
    std::string StepLabel(size_t index) const;
    // "" when the step's key nodes are all shown, else what is wrong.
    static std::string CheckKeyNodes(const Step& step);

    std::string m_outDirectory;
    std::vector<Step> m_steps;
    std::string m_refusal;
    size_t m_current = 0;
    float m_waited = 0;
    float m_elapsed = 0;
    float m_timeLimit = kRoadTimeLimit;
    int m_readyFrames = 0;
    float m_readySeconds = 0;
    bool m_captured = false;
    bool m_capturing = false;  // a screenshot taken, its file not yet written
    // The current step's written screenshot checked for a single colour, off the frame.
    std::future<bool> m_singleColour;
    bool m_screenshotFailed = false;
    // Held by the screenshots' callbacks, which a writer thread sends after the road may be gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_finished = false;
    std::function<void(int)> m_onFinish;
};

// The application delegate of road runs: the usual controller, then the road.
class RunRoadController : public AppController {
    HOST_DECLARE_CLASS(RunRoadController, AppController)
public:
    static void registerClass();
    bool didFinishLaunching(host::Application& app) override;

private:
    std::unique_ptr<RunRoad> m_road;
};
