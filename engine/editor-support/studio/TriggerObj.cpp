// studio::TriggerObj: one scene trigger, its conditions and actions.
#include "studio/TriggerObj.h"

#include <cstdlib>
#include <new>
#include <string>

#include "base/Create.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/RefPtr.h"
#include "base/ObjectFactory.h"
#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"
#include "studio/TriggerBase.h"
#include "studio/TriggerMng.h"

namespace studio {

namespace {

// Only classes the game registered, and only of the kind asked for: anything else the factory
// makes is left to its creator's autorelease.
template <class Part>
void addPart(ge::Vector<Part*>& parts, const char* className, const rapidjson::Value* json, BinaryLoader* loader,
             const stExpBinaryNode* record) {
    // The cast turns both a null from the factory and an object of the wrong kind into null, so
    // either is skipped without a trace in the list.
    auto* part = dynamic_cast<Part*>(ge::ObjectFactory::getInstance()->createObject(className));
    if (!part) return;
    if (json)
        part->serialize(*json);
    else
        part->serialize(loader, record);
    // Comes after serialize, so a part can use its loaded data in init; it joins the list only
    // once both have run.
    part->init();
    parts.pushBack(part);
}

// Value text of a record, or null when it has none.
const char* triggerText(const stExpBinaryNode& node, const BinaryLoader* loader) {
    const char* text = node.getValue(loader);
    return text[0] ? text : nullptr;
}

} // namespace

TriggerObj* TriggerObj::create() { return ge::createAutoreleased(new (std::nothrow) TriggerObj()); }

// The listeners' callbacks hold a bare pointer to this trigger and the dispatcher may outlive it,
// so they have to be unregistered here. After removeAll the list is empty and there is nothing to
// do. It asks the Director directly, because TriggerMng::getInstance would create a manager if
// none were left.
TriggerObj::~TriggerObj() {
    if (listeners.empty()) return;
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    for (ge::EventListener* listener : listeners) dispatcher->removeEventListener(listener);
}

// One fulfilled condition is enough: for false, true, false the second ends the search and the
// third is not asked. No conditions counts as fulfilled, and so does a disabled trigger, but done
// stops that one.
bool TriggerObj::detect() {
    if (!enabled || conditions.empty()) return true;
    for (BaseTriggerCondition* condition : conditions) {
        if (condition->detect()) return true;
    }
    return false;
}

void TriggerObj::done() {
    if (!enabled) return;
    // An action may remove the triggers (a scene change): walk a copy.
    ge::Vector<BaseTriggerAction*> running(actions);
    for (BaseTriggerAction* action : running) action->done();
}

// Parts clean up while still in their lists, and listeners are unregistered before their list, the
// only record of them here, is cleared. The id stays, and a second call finds nothing left to do.
void TriggerObj::removeAll() {
    for (BaseTriggerCondition* condition : conditions) condition->removeAll();
    for (BaseTriggerAction* action : actions) action->removeAll();
    for (ge::EventListener* listener : listeners) TriggerMng::getInstance()->removeEventListener(listener);
    conditions.clear();
    actions.clear();
    listeners.clear();
}

void TriggerObj::listenTo(int event) {
    // The event number in decimal is the custom event's name, so event 7 is heard as "7". The
    // callback does not own the trigger: a counted reference kept in it would form a cycle through
    // the listener list, and the trigger would never be freed.
    ge::EventListenerCustom* listener = ge::EventListenerCustom::create(std::to_string(event), [this](ge::EventCustom*) {
        // Held while its actions run, which may remove every trigger.
        const ge::RefPtr<TriggerObj> keep(this);
        if (detect()) done();
    });
    if (!listener) return;
    // Kept so that removeAll and the destructor can unregister exactly the listeners made here.
    listeners.pushBack(listener);
    TriggerMng::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

void TriggerObj::addCondition(const char* className, const rapidjson::Value* json, BinaryLoader* loader,
                              const stExpBinaryNode* record) {
    addPart(conditions, className, json, loader, record);
}

void TriggerObj::addAction(const char* className, const rapidjson::Value* json, BinaryLoader* loader,
                           const stExpBinaryNode* record) {
    addPart(actions, className, json, loader, record);
}

// Reads one trigger from JSON and starts listening at once, so events can reach it as soon as its
// listeners are registered. Conditions and actions are loaded before the events for that reason.
void TriggerObj::serialize(const rapidjson::Value& value) {
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    // Ids are unsigned, so a negative number wraps: with 32 bits, -1 becomes 4294967295.
    id = static_cast<unsigned int>(json->getIntValue(value, "id", 0));
    for (const char* list : {"conditions", "actions"}) {
        const int count = json->getArrayCount(value, list);
        for (int i = 0; i < count; ++i) {
            const rapidjson::Value& element = json->getSubValueAt(value, list, i);
            const char* className = json->getStringValue(element, "classname");
            if (!className) continue;
            // The first letter is enough to tell "conditions" from "actions", the only two names
            // in the loop.
            if (list[0] == 'c')
                addCondition(className, &element, nullptr, nullptr);
            else
                addAction(className, &element, nullptr, nullptr);
        }
    }
    const int events = json->getArrayCount(value, "events");
    for (int i = 0; i < events; ++i) {
        const int event = json->getIntValue(json->getSubValueAt(value, "events", i), "id", 0);
        // Zero is a valid event number; a negative one registers nothing.
        if (event >= 0) listenTo(event);
    }
}

// The binary twin of the JSON reader: the trigger's members are matched by name in whatever order
// they come, but the fields inside each element are read by position.
void TriggerObj::serialize(BinaryLoader* loader, const stExpBinaryNode* record) {
    if (!loader || !record) return;
    const stExpBinaryNode* members = record->getChildren(loader);
    for (int i = 0; i < record->getChildCount(); ++i) {
        const stExpBinaryNode& member = members[i];
        const std::string key = member.getName(loader);
        const stExpBinaryNode* elements = member.getChildren(loader);
        const int count = member.getChildCount();
        if (key == "id") {
            // An empty id text leaves the id as it was.
            if (const char* text = triggerText(member, loader)) id = static_cast<unsigned int>(std::atoi(text));
        } else if (key == "conditions" || key == "actions") {
            for (int e = 0; e < count; ++e) {
                const stExpBinaryNode* fields = elements[e].getChildren(loader);
                const int fieldCount = elements[e].getChildCount();
                // Field 0 must hold the class name and field 1 the data. An element without fields
                // or with an empty name is skipped.
                const char* className = fieldCount > 0 ? triggerText(fields[0], loader) : nullptr;
                if (!className) continue;
                // With only a class name the part is still made, and its serialize gets a null
                // record.
                const stExpBinaryNode* data = fieldCount > 1 ? &fields[1] : nullptr;
                if (key[0] == 'c')
                    addCondition(className, nullptr, loader, data);
                else
                    addAction(className, nullptr, loader, data);
            }
        } else if (key == "events") {
            for (int e = 0; e < count; ++e) {
                // The event number is the first field's value, whatever that field is called; an
                // event without fields or with an empty value is passed over.
                const char* text = elements[e].getChildCount() > 0 ? triggerText(elements[e].getChildren(loader)[0], loader)
                                                                   : nullptr;
                if (!text) continue;
                const int event = std::atoi(text);
                if (event >= 0) listenTo(event);
            }
        }
    }
}

} // namespace studio
