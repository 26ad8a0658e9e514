// The plaza executable: starts the engine core headless, runs a few frames of scheduler
// updates (per-frame update, a timer and work handed over by a worker thread), then exits.
#include <thread>

#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"

namespace {

constexpr int kPlazaFrames = 10;
constexpr float kPlazaFrameTime = 1.0f / 60;

class FrameProbe : public ge::Ref {
public:
    void update(float) {
        ++updates;
        (new FrameProbe())->autorelease();  // dies at the end of this frame
    }
    int updates = 0;
};

} // namespace

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    auto* scheduler = new ge::Scheduler();
    FrameProbe probe;
    int ticks = 0;
    bool handedOver = false;
    scheduler->scheduleUpdate(&probe, 0, false);
    scheduler->schedule([&ticks](float) { ++ticks; }, &probe, 2 * kPlazaFrameTime, ge::kRepeatForever, 0.0f, false,
                        "plaza.tick");
    std::thread worker([scheduler, &handedOver] {
        scheduler->performFunctionInMainThread([&handedOver] { handedOver = true; });
    });
    worker.join();

    ge::AutoreleasePool* pool = ge::PoolManager::getInstance()->getCurrentPool();
    for (int frame = 0; frame < kPlazaFrames; ++frame) {
        scheduler->update(kPlazaFrameTime);
        pool->clear();
    }
    scheduler->unscheduleAllForTarget(&probe);
    ge::log("plaza: engine core ran %d frames headless (%d updates, %d timer firings, worker hand-over %s)",
            kPlazaFrames, probe.updates, ticks, handedOver ? "done" : "missing");
    scheduler->release();
    ge::ScriptEngineManager::destroyInstance();
    ge::PoolManager::destroyInstance();
    return probe.updates == kPlazaFrames && handedOver ? 0 : 1;
}
