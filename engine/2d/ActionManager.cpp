// ge::ActionManager. Main thread only.
// While the update walks the entries, removals only empty their slots; the walk's own
// references are given back and the entries compacted after it, so no action or target dies
// inside its own step.
#include "2d/ActionManager.h"

#include <algorithm>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/Log.h"

namespace ge {

// Steps the actions of many nodes each frame, with one entry per target holding its pause flag and
// action list. An entry holds a reference on its target and on each listed action. Removal empties
// the slot and stops the action; its reference is dropped at once, or parked in
// releasedDuringUpdate while a walk is under way. The updating flag chooses between the two, and
// compact then drops empty slots and entries.
ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    for (Element* e : elements) {
        for (Action* a : e->actions) {
            if (a) a->release();
        }
        e->target->release();
        delete e;
    }
    for (Action* a : releasedDuringUpdate) a->release();
}

ActionManager::Element* ActionManager::findElement(const Node* target) const {
    for (Element* e : elements) {
        if (e->target == target) return e;
    }
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: the action and the target must not be null");
        return;
    }
    Element* element = findElement(target);
    if (!element) {
        // The paused argument counts only for a new entry. An action added with paused false to an
        // already paused target waits until resumeTarget.
        element = new Element{target, {}, paused};
        target->retain();
        elements.push_back(element);
    }
    // Listed twice, an action would be stepped twice a frame. Only this target's list is searched.
    if (std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end()) {
        log("ActionManager::addAction: the action is already running on this target");
        return;
    }
    action->retain();
    element->actions.push_back(action);
    // Started after it is listed and retained, so a callback from here already finds it. This call
    // also sets the original target that removeAction searches by.
    action->startWithTarget(target);
}

void ActionManager::removeActionAt(Element* element, size_t index) {
    Action* action = element->actions[index];
    // Emptied before stop(), so a stop() that asks to remove the same action finds no slot and the
    // reference is not given back twice.
    element->actions[index] = nullptr;
    action->stop();
    if (updating) {
        releasedDuringUpdate.push_back(action);
    } else {
        action->release();
    }
}

void ActionManager::compact() {
    // A walk holds indexes into these vectors; erasing now would shift them. update calls this
    // again once the flag is down.
    if (updating) return;
    std::vector<Element*> emptied;
    for (auto it = elements.begin(); it != elements.end();) {
        Element* e = *it;
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->actions.empty()) {
            emptied.push_back(e);
            it = elements.erase(it);
        } else {
            ++it;
        }
    }
    // Released last: a target dying here may call back into this manager.
    for (Element* e : emptied) {
        e->target->release();
        delete e;
    }
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < elements.size(); ++i) {
        Element* e = elements[i];
        for (size_t j = 0; j < e->actions.size(); ++j) {
            if (e->actions[j]) removeActionAt(e, j);
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i]) removeActionAt(element, i);
    }
    compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Found by the original target, because stop() clears the current one. An action not started
    // by a manager has none and is ignored.
    Element* element = findElement(action->getOriginalTarget());
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] == action) {
            removeActionAt(element, i);
            break;
        }
    }
    compact();
}

void ActionManager::removeActionByTag(int32_t tag, Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* a = element->actions[i];
        if (a && a->getTag() == tag && a->getOriginalTarget() == target) {
            removeActionAt(element, i);
            // Only the first match in the order of adding goes; removeAllActionsByTag takes the
            // rest too.
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsByTag(int32_t tag, Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        Action* a = element->actions[i];
        if (a && a->getTag() == tag && a->getOriginalTarget() == target) removeActionAt(element, i);
    }
    compact();
}

Action* ActionManager::getActionByTag(int32_t tag, const Node* target) const {
    Element* element = findElement(target);
    if (!element) return nullptr;
    for (Action* a : element->actions) {
        // Not retained for the caller, so the pointer may go stale once the action is removed.
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = findElement(target);
    if (!element) return 0;
    // Slots emptied during a walk still sit in the vector, so its size would count too many: three
    // slots with one emptied give 2.
    return static_cast<ssize_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                              [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    // Without an entry nothing is remembered. update reads the flag once per entry, so a target
    // paused by one of its own actions still has its remaining actions stepped in that frame.
    if (Element* element = findElement(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = findElement(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    // A nested call from an action's step is ignored; it would otherwise lower the flag and
    // compact the vectors under the outer walk.
    if (updating) return;
    updating = true;
    // Entries added during the walk are reached in the same frame, like actions added to a
    // target that is being stepped.
    for (size_t i = 0; i < elements.size(); ++i) {
        Element* e = elements[i];
        if (e->paused) continue;
        // Walked by index with the size read anew each round, since a step that adds an action may
        // reallocate the vector.
        for (size_t j = 0; j < e->actions.size(); ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            a->retain();
            a->step(dt);
            // The step may have removed it; a removed action is not stopped twice.
            if (j < e->actions.size() && e->actions[j] == a && a->isDone()) removeActionAt(e, j);
            a->release();
        }
    }
    // Lowered before the releases: a destructor that removes other actions then releases them
    // directly instead of appending to the list being walked below.
    updating = false;
    for (Action* a : releasedDuringUpdate) a->release();
    releasedDuringUpdate.clear();
    compact();
}

} // namespace ge
