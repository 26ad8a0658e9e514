// The plaza executable: starts the engine core headless, runs a scene for a few director
// frames (per-frame update, a timer and work handed over by a worker thread), purges the
// director and exits.
#include <chrono>
#include <thread>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "base/ScriptSupport.h"

namespace {

constexpr int kPlazaFrames = 10;

class PlazaProbeScene : public ge::Scene {
public:
    static PlazaProbeScene* create() {
        auto* scene = new PlazaProbeScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    void update(float delta) override {
        ge::Scene::update(delta);
        ++updates;
    }
    int updates = 0;
};

} // namespace

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    ge::Director* director = ge::Director::getInstance();
    PlazaProbeScene* scene = PlazaProbeScene::create();
    scene->retain();
    int ticks = 0;
    bool handedOver = false;
    scene->scheduleUpdate();
    scene->schedule([&ticks](float) { ++ticks; }, 0.0f, ge::kRepeatForever, 0.0f, "plaza.tick");
    director->runWithScene(scene);

    std::thread worker([&handedOver] {
        ge::MainThreadHandOff::performInMainThread([&handedOver] { handedOver = true; });
    });
    worker.join();

    // The first iteration after the start is skipped (zero delta), so one more runs.
    for (int frame = 0; frame <= kPlazaFrames; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        director->mainLoop();
    }
    const uint32_t frames = director->getTotalFrames();
    director->end();
    director->mainLoop();  // purges and destroys the director

    ge::log("plaza: engine core ran %u director frames headless (%d scene updates, %d timer firings, "
            "worker hand-over %s)",
            frames, scene->updates, ticks, handedOver ? "done" : "missing");
    // The scene enters after the first frame's update, so it misses that one.
    const bool ok = frames == kPlazaFrames && scene->updates == kPlazaFrames - 1 && handedOver;
    scene->release();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ge::ScriptEngineManager::destroyInstance();
    ge::PoolManager::destroyInstance();
    return ok ? 0 : 1;
}
