// Ref: counted base; tells the installed script engine when a counted object dies.
#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/MainThreadHandOff.h"
#include "base/RefHold.h"
#include "base/ScriptSupport.h"

namespace ge {

namespace {
std::atomic<uint32_t> g_nextObjectId{0};
}

Ref::Ref() : objectId(++g_nextObjectId) {}

Ref::~Ref() {
    if (callHolds > 0) refHoldForget(this);
    if (life_) {
        life_->alive = false;
        if (life_->observers == 0) delete life_;
    }
    // Peek rather than getInstance: objects may die after the manager is gone at shutdown.
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (scriptId != 0) {
        if (engine) engine->forgetObject(this);
    } else if (engine && engine->getScriptKind() == kScriptKindObjectTracking) {
        engine->forgetObject(this);
    }
}

void Ref::retain() {
    referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void Ref::release() {
    if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // A last reference dropped on a worker goes back to the main thread: destructors reach the
    // script engine, the scene and the caches, which belong to it.
    const bool onMainThread = MainThreadHandOff::isMainThread();
    if (!onMainThread && MainThreadHandOff::performInMainThread([this] { delete this; })) return;
    // The holds of the calls under way belong to the main thread.
    if (onMainThread && refHoldDefersDeletion(this)) return;
    delete this;
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace ge
