// ge::Component: a component's enter, exit and update, with the script's events. Main thread only.
#include "2d/node/Component.h"

#include <new>

#include "base/ScriptSupport.h"

namespace ge {

namespace {

// Component events reach only an object-tracking engine, and not while the call itself comes
// from the script.
void sendComponentEventToScript(Component* component, int32_t action) {
    if (component->getScriptKind() != kScriptKindObjectTracking) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) return;
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return;
    }
    BasicScriptData data(component, &action);
    ScriptEvent event(kComponentEvent, &data);
    engine->sendEvent(&event);
}

} // namespace

Component::Component() {
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
        scriptKind = engine->getScriptKind();
    }
}

Component::~Component() = default;

Component* Component::create() {
    Component* component = new (std::nothrow) Component();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

bool Component::init() {
    return true;
}

void Component::onEnter() {
    sendComponentEventToScript(this, kComponentOnEnter);
}

void Component::onExit() {
    sendComponentEventToScript(this, kComponentOnExit);
}

void Component::update(float) {
    sendComponentEventToScript(this, kComponentOnUpdate);
}

bool Component::serialize(void*) {
    return true;
}

} // namespace ge
