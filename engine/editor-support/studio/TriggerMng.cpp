// studio::TriggerMng: the process-wide manager of scene triggers and their events.
#include "studio/TriggerMng.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/NumberUtils.h"
#include "base/ScriptSupport.h"
#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"

namespace studio {

namespace {

// Loads a scene's triggers from JSON or binary data and keeps them until they are removed. With a
// script engine present no trigger objects are made: the list goes to the script as JSON text, for
// which binary records are first rebuilt as JSON. Otherwise each record becomes a TriggerObj,
// which is read first and then added, since its id is needed for the lookup map. Triggers register
// their event listeners back through this manager, so taking them down calls into it again. This
// pointer is what those calls reach, and it is filled on first use.
TriggerMng* sharedTriggerMng = nullptr;

// The trigger list's place among a binary scene root's members.
constexpr int kTriggersMember = 13;
// What the script engine's parse-config hook is told the text is.
constexpr int kTriggerConfig = 1;

// The text lives in the local buffer, so the pointer given to the hook is valid only during the
// call.
void handToScript(ge::ScriptEngineProtocol* engine, const rapidjson::Value& triggers) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    triggers.Accept(writer);
    engine->onParseConfig(kTriggerConfig, buffer.GetString());
}

using Allocator = rapidjson::Document::AllocatorType;

// Passing the allocator makes RapidJSON copy the characters, so the value does not depend on the
// loader's memory or on a local string.
rapidjson::Value jsonText(const char* s, Allocator& alloc) { return rapidjson::Value(s, alloc); }

// A data item's value: a string stays one; a number is an integer when it reads as one.
rapidjson::Value dataValue(const stExpBinaryNode& node, const BinaryLoader* loader, Allocator& alloc) {
    const char* value = node.getValue(loader);
    // Type 5 is kept as text even if it looks like a number: "12" stays "12".
    if (node.getType(loader) == 5) return jsonText(value, alloc);
    const int whole = std::atoi(value);
    const double number = ge::utils::atof(value);
    // Compares the truncated number with the full one. "3.0" gives 3 and 3.0, a difference of 0,
    // and is stored as the integer 3; "2.5" gives 2 and 2.5, and stays 2.5.
    if (std::fabs(static_cast<float>(whole - number)) < 1e-7f) return rapidjson::Value(whole);
    return rapidjson::Value(number);
}

// A condition or action element: its class name and data items.
rapidjson::Value partToJson(const stExpBinaryNode& element, const BinaryLoader* loader, Allocator& alloc) {
    // Members are found by name here, while TriggerObj reads the same elements by position.
    // AddMember and PushBack move their argument, so a value must not be used after it has been
    // added.
    rapidjson::Value part(rapidjson::kObjectType);
    const stExpBinaryNode* members = element.getChildren(loader);
    for (int i = 0; i < element.getChildCount(); ++i) {
        const std::string key = members[i].getName(loader);
        if (key == "classname") {
            const char* value = members[i].getValue(loader);
            // An empty class name is left out rather than written as "", so the reader finds no
            // name at all.
            if (value[0]) part.AddMember("classname", jsonText(value, alloc), alloc);
        } else if (key == "dataitems") {
            rapidjson::Value items(rapidjson::kArrayType);
            const stExpBinaryNode* records = members[i].getChildren(loader);
            for (int j = 0; j < members[i].getChildCount(); ++j) {
                rapidjson::Value item(rapidjson::kObjectType);
                const stExpBinaryNode* fields = records[j].getChildren(loader);
                for (int k = 0; k < records[j].getChildCount(); ++k) {
                    const char* value = fields[k].getValue(loader);
                    if (std::string(fields[k].getName(loader)) == "key") {
                        if (value[0]) item.AddMember("key", jsonText(value, alloc), alloc);
                    } else {
                        // Any field not called "key" is taken as the item's value.
                        item.AddMember("value", dataValue(fields[k], loader, alloc), alloc);
                    }
                }
                items.PushBack(item, alloc);
            }
            part.AddMember("dataitems", items, alloc);
        }
    }
    return part;
}

rapidjson::Value triggerToJson(const stExpBinaryNode& record, const BinaryLoader* loader, Allocator& alloc) {
    rapidjson::Value trigger(rapidjson::kObjectType);
    const stExpBinaryNode* members = record.getChildren(loader);
    for (int i = 0; i < record.getChildCount(); ++i) {
        const stExpBinaryNode& member = members[i];
        const std::string key = member.getName(loader);
        const stExpBinaryNode* elements = member.getChildren(loader);
        if (key == "id") {
            const char* value = member.getValue(loader);
            // An empty id adds no member, which leaves the choice of a default to whoever reads
            // the JSON.
            if (value[0]) trigger.AddMember("id", std::atoi(value), alloc);
        } else if (key == "conditions" || key == "actions") {
            rapidjson::Value list(rapidjson::kArrayType);
            for (int e = 0; e < member.getChildCount(); ++e) list.PushBack(partToJson(elements[e], loader, alloc), alloc);
            // The name is copied because it sits in a local string; literals such as "events" last
            // for the whole program and can be referred to directly.
            trigger.AddMember(jsonText(key.c_str(), alloc), list, alloc);
        } else if (key == "events") {
            rapidjson::Value list(rapidjson::kArrayType);
            for (int e = 0; e < member.getChildCount(); ++e) {
                // An event counts only if its first field is a non-empty "id". Others are dropped,
                // so the list may be shorter than the record's; the check for children comes first
                // because the next line reads child 0.
                if (elements[e].getChildCount() == 0) continue;
                const stExpBinaryNode& first = elements[e].getChildren(loader)[0];
                const char* value = first.getValue(loader);
                if (std::string(first.getName(loader)) != "id" || !value[0]) continue;
                rapidjson::Value event(rapidjson::kObjectType);
                event.AddMember("id", std::atoi(value), alloc);
                list.PushBack(event, alloc);
            }
            trigger.AddMember("events", list, alloc);
        }
    }
    return trigger;
}

} // namespace

// Created on first use, and again if asked for after destroyInstance.
TriggerMng* TriggerMng::getInstance() {
    if (!sharedTriggerMng) sharedTriggerMng = new TriggerMng();
    return sharedTriggerMng;
}

void TriggerMng::destroyInstance() {
    // The pointer stays set while the triggers are taken down, which reach the manager.
    delete sharedTriggerMng;
    sharedTriggerMng = nullptr;
}

// The dispatcher is fetched once and held for the manager's life, so the listener calls below need
// no Director.
TriggerMng::TriggerMng() : eventDispatcher(ge::Director::getInstance()->getEventDispatcher()) {}

// Unloads explicitly, as merely dropping the list would not call removeAll on the conditions and
// actions.
TriggerMng::~TriggerMng() { removeAll(); }

void TriggerMng::parse(const rapidjson::Value& root) {
    const JsonValueHelper* json = JsonValueHelper::getInstance();
    const int count = json->getArrayCount(root, "Triggers");
    if (ge::ScriptEngineProtocol* engine = ge::ScriptEngineManager::getInstance()->getScriptEngine()) {
        // An empty list is not reported to the script; the return below still applies, so no
        // trigger is built while an engine is set.
        if (count > 0) handToScript(engine, json->getSubValue(root, "Triggers"));
        return;
    }
    for (int i = 0; i < count; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger) continue;
        // Reading comes before adding: add files the trigger under the id it has at that moment.
        trigger->serialize(json->getSubValueAt(root, "Triggers", i));
        add(trigger);
    }
}

// The list is found by its place, so a root needs at least 14 members to have one; with 13 or
// fewer nothing is loaded.
void TriggerMng::parse(BinaryLoader* loader, const stExpBinaryNode* members, int memberCount) {
    if (!loader || !members || memberCount <= kTriggersMember) return;
    const stExpBinaryNode& list = members[kTriggersMember];
    const int count = list.getChildCount();
    if (ge::ScriptEngineProtocol* engine = ge::ScriptEngineManager::getInstance()->getScriptEngine()) {
        if (count <= 0) return;
        rapidjson::Document document;
        // Rebuilt as JSON, so the script gets the same form of text from either kind of scene.
        binaryTriggersToJson(document, loader, members, memberCount);
        handToScript(engine, document);
        return;
    }
    const stExpBinaryNode* records = list.getChildren(loader);
    for (int i = 0; i < count; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger) continue;
        trigger->serialize(loader, &records[i]);
        add(trigger);
    }
}

void TriggerMng::binaryTriggersToJson(rapidjson::Document& document, BinaryLoader* loader,
                                      const stExpBinaryNode* members, int memberCount) {
    // Made an array before the checks, so unusable input gives an empty array and not a null
    // document.
    document.SetArray();
    if (!loader || !members || memberCount <= kTriggersMember) return;
    const stExpBinaryNode& list = members[kTriggersMember];
    const stExpBinaryNode* records = list.getChildren(loader);
    for (int i = 0; i < list.getChildCount(); ++i)
        document.PushBack(triggerToJson(records[i], loader, document.GetAllocator()), document.GetAllocator());
}

// The list holds the reference that keeps the autoreleased trigger alive; the map has bare
// pointers and relies on the list.
void TriggerMng::add(TriggerObj* trigger) {
    triggers.pushBack(trigger);
    // The first trigger of an id keeps it; a later one only lives in the list.
    triggerMap.emplace(trigger->getId(), trigger);
}

TriggerObj* TriggerMng::getTriggerObj(unsigned int id) const {
    auto it = triggerMap.find(id);
    return it == triggerMap.end() ? nullptr : it->second;
}

void TriggerMng::removeAll() {
    // Taken out first: a trigger's clean-up may reach the manager again.
    ge::Vector<TriggerObj*> all(triggers);
    // List and map are emptied together, since map entries must not outlive the triggers they
    // point to. The local copy keeps the triggers alive until the loop is done.
    triggers.clear();
    triggerMap.clear();
    for (TriggerObj* trigger : all) trigger->removeAll();
}

void TriggerMng::addEventListenerWithFixedPriority(ge::EventListener* listener, int fixedPriority) {
    if (eventDispatcher) eventDispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
}

void TriggerMng::removeEventListener(ge::EventListener* listener) {
    if (eventDispatcher) eventDispatcher->removeEventListener(listener);
}

} // namespace studio
