// studio::BaseTriggerCondition and studio::BaseTriggerAction: what the game's trigger
// conditions and actions implement; scene triggers make them by class name through the object
// factory, so a game registers each class there. Main thread only.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"

namespace studio {

class BinaryLoader;
struct stExpBinaryNode;

class BaseTriggerCondition : public ge::Ref {
public:
    ~BaseTriggerCondition() override = default;

    // Runs after serialize.
    virtual bool init() { return true; }
    virtual bool detect() { return true; }
    // The condition's own object of the scene file ("classname", "dataitems", ...).
    virtual void serialize(const rapidjson::Value&) {}
    // The binary form: the record that follows the class name in the element; may be null.
    virtual void serialize(BinaryLoader*, const stExpBinaryNode*) {}
    virtual void removeAll() {}

protected:
    BaseTriggerCondition() = default;
};

class BaseTriggerAction : public ge::Ref {
public:
    ~BaseTriggerAction() override = default;

    virtual bool init() { return true; }
    virtual void done() {}
    virtual void serialize(const rapidjson::Value&) {}
    virtual void serialize(BinaryLoader*, const stExpBinaryNode*) {}
    virtual void removeAll() {}

protected:
    BaseTriggerAction() = default;
};

} // namespace studio
