// studio::TriggerObj: one scene trigger: when a custom event it listens to (named by the event
// number in decimal) is sent and one of its conditions holds (or it has none), its actions run.
// Main thread only.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/Vector.h"

namespace ge {
class EventListener;
}

namespace studio {

class BaseTriggerAction;
class BaseTriggerCondition;
class BinaryLoader;
struct stExpBinaryNode;

class TriggerObj : public ge::Ref {
public:
    static TriggerObj* create();
    // Listeners still registered are taken off, so no event reaches a freed trigger.
    ~TriggerObj() override;

    virtual bool init() { return true; }
    // True when disabled or without conditions; else whether a condition holds (the ones
    // after the first that holds are not asked).
    virtual bool detect();
    virtual void done();
    // Lets conditions and actions clean up, unregisters the listeners and drops everything.
    virtual void removeAll();
    virtual void serialize(const rapidjson::Value& value);
    // record: one trigger record of a binary scene.
    virtual void serialize(BinaryLoader* loader, const stExpBinaryNode* record);

    unsigned int getId() const { return id; }

protected:
    TriggerObj() = default;

    void listenTo(int event);
    // Made through the object factory; anything else than the expected kind is skipped.
    void addCondition(const char* className, const rapidjson::Value* json, BinaryLoader* loader,
                      const stExpBinaryNode* record);
    void addAction(const char* className, const rapidjson::Value* json, BinaryLoader* loader,
                   const stExpBinaryNode* record);

    ge::Vector<BaseTriggerCondition*> conditions;
    ge::Vector<BaseTriggerAction*> actions;
    unsigned int id = ~0u;
    bool enabled = true;
    ge::Vector<ge::EventListener*> listeners;
};

} // namespace studio
