// ge::ComponentContainer: a node's components by name, owned by the node; steps them from the
// node's per-frame update. Main thread only.
#pragma once

#include <string>

#include "base/Map.h"

namespace ge {

class Component;
class Node;

class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    // Releases every component without onExit; the node removes them all first.
    virtual ~ComponentContainer();

    virtual Component* get(const std::string& name) const;
    // False when a component already has the name; otherwise attaches and enters it.
    virtual bool add(Component* component);
    // False when there is no map or nothing under the name.
    virtual bool remove(const std::string& name);
    // False only when there is no map; true whether or not the component was found.
    virtual bool remove(Component* component);
    // Exits and detaches every component, drops the map and unschedules the owner's update.
    virtual void removeAll();
    // Steps every component, enabled or not.
    virtual void visit(float delta);

    bool isEmpty() const;

private:
    void detach(Map<std::string, Component*>::iterator it);

    Map<std::string, Component*>* components = nullptr;  // owned; made by the first add
    Node* owner;  // not held: the node that owns and deletes this container
};

} // namespace ge
