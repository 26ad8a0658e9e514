// RunRoad. Main thread only.
#include "client/road/RunRoad.h"

#include <cstdint>
#include <utility>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Utils.h"
#include "client/screens/CLoadingLayer.h"
#include "client/screens/CLoginLayer.h"
#include "client/screens/COptionsLayer.h"
#include "client/screens/CPlazaLayer.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "platform/GLView.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Environment.h"
#include "platform/host/RunLoop.h"
#include "ui/UIButton.h"

namespace {

constexpr const char* kRunRoadKey = "runroad";

ge::Scene* runRoadScene() { return ge::Director::getInstance()->getRunningScene(); }

template <class T>
T* runRoadFind() {
    return static_cast<T*>(RunRoad::FindNode(runRoadScene(), [](ge::Node* n) { return dynamic_cast<T*>(n) != nullptr; }));
}

// Visible all the way up to the scene.
bool runRoadShown(ge::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

} // namespace

RunRoad::RunRoad(std::string outDirectory) : m_outDirectory(std::move(outDirectory)) {
    if (!m_outDirectory.empty() && m_outDirectory.back() != '/') m_outDirectory += '/';
    m_steps = {
        // Start-up and loading pass in a few frames: their screenshots come at first sight.
        {"01-options", 1, [] { return runRoadFind<COptionsLayer>() != nullptr; }, [] { return true; }},
        {"02-loading", 1, [] { return runRoadFind<CLoadingLayer>() != nullptr; }, [] { return true; }},
        {"03-login", kSettleFrames,
         [] {
             CLoginLayer* login = runRoadFind<CLoginLayer>();
             // The notice reply is in and its request overlay gone.
             return login && !login->GetNoticeText().empty() && !runRoadScene()->getChildByTag(kHttpClientLayerTag);
         },
         [] {
             CLoginLayer* login = runRoadFind<CLoginLayer>();
             return login && TapNode(login->GetVisitorButton());
         }},
        {"04-visitor-account", kSettleFrames,
         [] {
             CShowInfoLayer* info = runRoadFind<CShowInfoLayer>();
             return info && info->GetCloseButton() && runRoadShown(info);
         },
         [] {
             CShowInfoLayer* info = runRoadFind<CShowInfoLayer>();
             return info && TapNode(info->GetCloseButton());
         }},
        {"05-plaza", kSettleFrames, [] { return runRoadFind<CPlazaLayer>() != nullptr; }, [] { return true; }},
    };
}

void RunRoad::Start() {
    ge::log("run road: %zu steps", m_steps.size());
    ge::Director::getInstance()->getScheduler()->schedule([this](float delta) { Tick(delta); }, this, 0.0f,
                                                           ge::kRepeatForever, 0.0f, false, kRunRoadKey);
}

void RunRoad::Tick(float delta) {
    if (m_finished) return;
    if (m_current >= m_steps.size()) {
        Finish(0);
        return;
    }
    Step& step = m_steps[m_current];
    m_waited += delta;
    if (m_captured) {
        // The screenshot was taken at the end of the last frame; now the step's action.
        if (m_screenshotFailed) {
            Finish(1);
            return;
        }
        if (!step.act()) {
            ge::log("run road: the action of step %s could not be done", step.name.c_str());
            Finish(1);
            return;
        }
        ge::log("run road: %s done", step.name.c_str());
        ++m_current;
        m_waited = 0;
        m_readyFrames = 0;
        m_captured = false;
        return;
    }
    if (!runRoadScene() || !step.ready()) {
        m_readyFrames = 0;
        if (m_waited > kStepTimeLimit) {
            ge::log("run road: step %s did not come within %.0f s", step.name.c_str(), kStepTimeLimit);
            Finish(1);
        }
        return;
    }
    if (++m_readyFrames < step.settleFrames) return;
    if (!step.name.empty()) {
        const std::string path = m_outDirectory + step.name + ".png";
        ge::utils::captureScreen(
            [this](bool written, const std::string& file) {
                ge::log(written ? "run road: screenshot %s" : "run road: screenshot %s not written", file.c_str());
                if (!written) m_screenshotFailed = true;
            },
            path);
    }
    m_captured = true;
}

void RunRoad::Finish(int code) {
    m_finished = true;
    ge::Director::getInstance()->getScheduler()->unschedule(kRunRoadKey, this);
    ge::log(code == 0 ? "run road: finished" : "run road: failed");
    if (m_onFinish) m_onFinish(code);
}

ge::Node* RunRoad::FindNode(ge::Node* root, const std::function<bool(ge::Node*)>& test) {
    if (!root) return nullptr;
    if (test(root)) return root;
    for (ge::Node* child : root->getChildren()) {
        if (ge::Node* found = FindNode(child, test)) return found;
    }
    return nullptr;
}

bool RunRoad::TapNode(ge::Node* node) {
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* view = director->getOpenGLView();
    if (!node || !view || !runRoadShown(node)) return false;
    const ge::Size size = node->getContentSize();
    const ge::Vec2 world = node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
    // Design points (top-left origin) to the frame's pixels, as a finger on the device gives them.
    const ge::Vec2 ui = director->convertToUI(world);
    const ge::Rect& viewPort = view->getViewPortRect();
    const float x = ui.x * view->getScaleX() + viewPort.origin.x;
    const float y = ui.y * view->getScaleY() + viewPort.origin.y;
    static intptr_t nextFinger = 1;
    const intptr_t id[1] = {nextFinger++};
    const float xs[1] = {x};
    const float ys[1] = {y};
    view->handleTouchesBegin(1, id, xs, ys);
    view->handleTouchesEnd(1, id, xs, ys);
    return true;
}

void RunRoadController::registerClass() {
    host::ClassRegistry::registerClass("RunRoadController", [] { return std::make_shared<RunRoadController>(); });
}

bool RunRoadController::didFinishLaunching(host::Application& app) {
    if (!AppController::didFinishLaunching(app)) return false;
    m_road.reset(new RunRoad(host::Environment::current().outDirectory));
    // Only a stop request: the road ends inside a director frame, and the run loop shuts the
    // application down after that frame.
    m_road->SetFinishCallback([](int code) { host::RunLoop::main().stop(code); });
    m_road->Start();
    return true;
}
