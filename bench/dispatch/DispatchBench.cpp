// Event dispatch: a touch through 500 scene-graph listeners with and without a re-sort, and
// the director's three per-frame custom events with no listeners, beside plain baselines
// (a loop over 500 callbacks; three empty function calls).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/GLView.h"

namespace {

constexpr int kListeners = 500;

class BenchGLView : public ge::GLView {
public:
    BenchGLView() { setFrameSize(960, 640); }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// A director with a running scene of 500 nodes, each with a one-by-one listener that does
// not claim, so every touch walks all of them.
struct TouchScene {
    TouchScene() {
        director = ge::Director::getInstance();
        view = new BenchGLView();
        director->setOpenGLView(view);
        scene = ge::Scene::create();
        director->runWithScene(scene);
        // The first frame after a start has a zero delta and is skipped.
        for (int i = 0; i < 3 && director->getRunningScene() != scene; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            director->mainLoop();
        }
        dispatcher = director->getEventDispatcher();
        for (int i = 0; i < kListeners; ++i) {
            ge::Node* node = ge::Node::create();
            scene->addChild(node, i % 7 - 3);
            nodes.push_back(node);
            auto* l = ge::EventListenerTouchOneByOne::create();
            l->onTouchBegan = [this](ge::Touch*, ge::Event*) {
                ++calls;
                return false;
            };
            dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        }
        touch = new ge::Touch();
        touch->setTouchInfo(0, 10, 10);
        event.setTouches({touch});
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~TouchScene() {
        touch->release();
        director->end();
        director->mainLoop();
        view->release();
    }
    ge::Director* director;
    BenchGLView* view;
    ge::Scene* scene;
    ge::EventDispatcher* dispatcher;
    std::vector<ge::Node*> nodes;
    ge::Touch* touch;
    ge::EventTouch event;
    long calls = 0;
};

void BM_TouchThrough500Listeners(benchmark::State& state) {
    TouchScene s;
    for (auto _ : state) s.dispatcher->dispatchEvent(&s.event);
    state.counters["calls_per_event"] = static_cast<double>(s.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TouchThrough500Listeners);

void BM_TouchThrough500ListenersWithResort(benchmark::State& state) {
    TouchScene s;
    int z = 0;
    for (auto _ : state) {
        // One z change marks its subtree: the next dispatch renumbers the scene and re-sorts.
        s.nodes[static_cast<size_t>(z % kListeners)]->setGlobalZOrder(static_cast<float>(z % 3));
        ++z;
        s.dispatcher->dispatchEvent(&s.event);
    }
    state.counters["calls_per_event"] = static_cast<double>(s.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TouchThrough500ListenersWithResort);

void BM_Baseline500Callbacks(benchmark::State& state) {
    long calls = 0;
    std::vector<std::function<bool()>> callbacks(kListeners, [&calls] {
        ++calls;
        return false;
    });
    for (auto _ : state) {
        for (auto& c : callbacks) {
            if (c()) break;
        }
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_Baseline500Callbacks);

void BM_DirectorFrameEventsWithoutListeners(benchmark::State& state) {
    ge::EventDispatcher dispatcher;
    dispatcher.setEnabled(true);
    ge::EventCustom afterUpdate("director_after_update");
    ge::EventCustom afterVisit("director_after_visit");
    ge::EventCustom afterDraw("director_after_draw");
    for (auto _ : state) {
        dispatcher.dispatchEvent(&afterUpdate);
        dispatcher.dispatchEvent(&afterVisit);
        dispatcher.dispatchEvent(&afterDraw);
    }
}
BENCHMARK(BM_DirectorFrameEventsWithoutListeners);

void BM_BaselineThreeEmptyCalls(benchmark::State& state) {
    std::function<void(int)> f = [](int x) { benchmark::DoNotOptimize(x); };
    for (auto _ : state) {
        f(1);
        f(2);
        f(3);
    }
}
BENCHMARK(BM_BaselineThreeEmptyCalls);

} // namespace

BENCHMARK_MAIN();
