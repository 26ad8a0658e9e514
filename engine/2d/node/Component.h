// ge::Component: a named piece of behaviour attached to a node and stepped from the node's
// per-frame update; script kind 2 engines hear its enter, exit and update. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace ge {

class Node;

class Component : public Ref {
public:
    static Component* create();

    ~Component() override;

    virtual bool init();
    virtual void onEnter();
    virtual void onExit();
    virtual void update(float delta);
    // Subclasses read their data here.
    virtual bool serialize(void* data);
    // Stored and reported only: a disabled component is still stepped.
    virtual bool isEnabled() const { return enabled; }
    virtual void setEnabled(bool b) { enabled = b; }

    const std::string& getName() const { return name; }
    void setName(const std::string& n) { name = n; }
    Node* getOwner() const { return owner; }
    void setOwner(Node* node) { owner = node; }
    int32_t getScriptKind() const { return scriptKind; }

protected:
    Component();

    Node* owner = nullptr;  // not held: the node whose container holds this; cleared when it leaves
    std::string name;
    bool enabled = true;
    int32_t scriptKind = 0;
};

} // namespace ge
