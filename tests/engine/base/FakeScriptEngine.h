// A script engine for tests: records every call the engine core makes through the protocol.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/ScriptSupport.h"

namespace getest {

struct RecordedEvent {
    int32_t type;
    void* nativeObject;  // type 0: the node; type 10: the component; type 3: the record's node;
                         // type 8: the control; type 1: the menu item
    int32_t value;       // types 0 and 10: the action; type 3: the handler; type 8: the event mask
    float elapsed;       // type 3 only
};

class FakeScriptEngine : public ge::ScriptEngineProtocol {
public:
    explicit FakeScriptEngine(int32_t kind = 1, bool* deleted = nullptr) : kind(kind), deleted(deleted) {}
    ~FakeScriptEngine() override {
        if (deleted) *deleted = true;
    }

    int32_t getScriptKind() override { return kind; }
    void forgetObject(ge::Ref* object) override { forgotten.push_back(object); }
    void releaseHandler(int32_t handler) override { releasedHandlers.push_back(handler); }
    int32_t duplicateHandler(int32_t handler) override { return handler; }
    int32_t runString(const char*) override { return 0; }
    int32_t runScriptFile(const char*) override { return 0; }
    int32_t callGlobalFunction(const char*) override { return 0; }
    int32_t sendEvent(ge::ScriptEvent* event) override {
        RecordedEvent r{event->type, nullptr, 0, 0.0f};
        if (event->type == ge::kNodeEvent || event->type == ge::kComponentEvent) {
            auto* data = static_cast<ge::BasicScriptData*>(event->data);
            r.nativeObject = data->nativeObject;
            r.value = *static_cast<int32_t*>(data->value);
        } else if (event->type == ge::kControlEvent || event->type == ge::kMenuClickedEvent) {
            auto* data = static_cast<ge::BasicScriptData*>(event->data);
            r.nativeObject = data->nativeObject;
            r.value = data->value ? *static_cast<int32_t*>(data->value) : 0;
        } else if (event->type == ge::kScheduleEvent) {
            auto* data = static_cast<ge::SchedulerScriptData*>(event->data);
            r.nativeObject = data->node;
            r.value = data->handler;
            r.elapsed = data->elapsed;
        }
        events.push_back(r);
        if (onEvent) onEvent(r);
        return sendEventResult;
    }
    bool onAssert(const char*) override { return false; }
    void setCalledFromScript(bool value) override { calledFromScript = value; }
    bool isCalledFromScript() override { return calledFromScript; }

    int32_t kind;
    bool* deleted;
    bool calledFromScript = false;
    int32_t sendEventResult = 0;
    std::function<void(const RecordedEvent&)> onEvent;
    std::vector<ge::Ref*> forgotten;
    std::vector<int32_t> releasedHandlers;
    std::vector<RecordedEvent> events;
};

// Installs a fresh fake engine for one test and removes it afterwards.
struct InstalledEngine {
    explicit InstalledEngine(int32_t kind = 1) : engine(new FakeScriptEngine(kind)) {
        ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    }
    ~InstalledEngine() { ge::ScriptEngineManager::getInstance()->removeScriptEngine(); }
    FakeScriptEngine* operator->() const { return engine; }
    FakeScriptEngine* engine;
};

} // namespace getest
