// ge::ComponentContainer: the components added, found, removed and stepped by name. Main thread.
#include "2d/node/ComponentContainer.h"

#include "2d/node/Component.h"
#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace ge {

ComponentContainer::ComponentContainer(Node* node) : owner(node) {}

ComponentContainer::~ComponentContainer() {
    delete components;
}

Component* ComponentContainer::get(const std::string& name) const {
    return components ? components->at(name) : nullptr;
}

bool ComponentContainer::add(Component* component) {
    if (!component) return false;
    if (!components) {
        components = new Map<std::string, Component*>();
        components->reserve(10);
    }
    if (components->at(component->getName())) return false;
    component->setOwner(owner);
    components->insert(component->getName(), component);
    component->onEnter();
    return true;
}

void ComponentContainer::detach(Map<std::string, Component*>::iterator it) {
    Component* component = it->second;
    // Held across onExit, which may remove components itself.
    RefPtr<Component> hold(component);
    component->onExit();
    component->setOwner(nullptr);
    auto again = components ? components->find(component->getName()) : it;
    if (components && again != components->end() && again->second == component) components->erase(again);
}

bool ComponentContainer::remove(const std::string& name) {
    if (!components) return false;
    auto it = components->find(name);
    if (it == components->end()) return false;
    detach(it);
    return true;
}

bool ComponentContainer::remove(Component* component) {
    if (!components) return false;
    for (auto it = components->begin(); it != components->end(); ++it) {
        if (it->second == component) {
            detach(it);
            break;
        }
    }
    return true;
}

void ComponentContainer::removeAll() {
    if (!components) return;
    // The map leaves the container first, so onExit handlers that touch it see it empty.
    Map<std::string, Component*>* old = components;
    components = nullptr;
    for (auto& entry : *old) {
        entry.second->onExit();
        entry.second->setOwner(nullptr);
    }
    delete old;
    if (owner) owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (!components) return;
    RefPtr<Node> hold(owner);
    // Components that add or remove components while they update would change the map under
    // the walk: step a retained copy.
    Vector<Component*> snapshot;
    snapshot.reserve(components->size());
    for (auto& entry : *components) snapshot.pushBack(entry.second);
    for (Component* component : snapshot) component->update(delta);
}

bool ComponentContainer::isEmpty() const {
    return !components || components->empty();
}

} // namespace ge
