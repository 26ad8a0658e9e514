// ge::ActionManager: adding, finding, pausing, removing and stepping nodes' actions. Main thread.
// An action removed during its own step is held by its element (salvaged) so it lives until
// the step returns; the element being stepped is deleted only at the end of its turn.
#include "2d/actions/ActionManager.h"

#include <algorithm>
#include <utility>

#include "2d/actions/Action.h"
#include "2d/node/Node.h"
#include "base/Log.h"

namespace ge {

// Keeps one element for each node that has actions and steps them frame by frame. targets finds an
// element by node, and order holds the same elements in the sequence update walks them. Callbacks
// run in the middle of that walk and may add or remove actions, so removal works around it:
// currentTarget and currentAction mark what is in use, actionIndex is moved along with the list,
// and slots in order are nulled and squeezed out only when walking is back to 0. Finished actions
// are removed by update itself.
ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

ActionManager::Element* ActionManager::findElement(const Node* target) const {
    auto it = targets.find(target);
    return it == targets.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        logWarning("ActionManager::addAction: the action and the target must not be null");
        return;
    }
    // An action holds the state of one run, so it may be listed only once. Its original target is
    // searched too, because it could be running on another node.
    for (const Node* owner : {static_cast<const Node*>(target), static_cast<const Node*>(action->getOriginalTarget())}) {
        Element* e = owner ? findElement(owner) : nullptr;
        if (e && std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) {
            logWarning("ActionManager::addAction: the action is already running");
            return;
        }
    }
    Element* element = findElement(target);
    if (!element) {
        element = new Element();
        // The paused argument counts only for a node without an element; otherwise the new action
        // follows the state the element already has.
        element->paused = paused;
        element->target = target;
        element->actions.reserve(4);
        targets.emplace(target, element);
        order.push_back(element);
    }
    element->actions.emplace_back(action);
    action->startWithTarget(target);
}

// The element is unhooked from targets and order and deleted before its actions are released, so
// code run by a dying action finds either no element or a new one, not this one.
void ActionManager::deleteElement(Element* element) {
    std::vector<RefPtr<Action>> left;
    left.swap(element->actions);
    targets.erase(element->target);
    auto slot = std::find(order.begin(), order.end(), element);
    if (slot != order.end()) *slot = nullptr;
    RefPtr<Node> node = std::move(element->target);
    delete element;
    left.clear();
    compactOrder();
    // Released last, on return: a node dying here may call back into this manager.
}

void ActionManager::compactOrder() {
    // A loop over order is under way; closing the gaps now would shift the entries and make it
    // skip one. A count is used because removeAllActions may run inside update.
    if (walking > 0) return;
    order.erase(std::remove(order.begin(), order.end(), nullptr), order.end());
}

void ActionManager::removeActionAtIndex(size_t index, Element* element) {
    // Taken out before the erase, so the list is whole again when the action goes.
    RefPtr<Action> action = std::move(element->actions[index]);
    if (action == element->currentAction && !element->salvagedAction) {
        element->salvagedAction = std::move(action);
    }
    element->actions.erase(element->actions.begin() + static_cast<std::ptrdiff_t>(index));
    // Steps back so that the loop's increment lands on the right action: when index 0 goes while
    // index 2 is stepped, actionIndex becomes 1 and then 2, which is the action that used to be at
    // 3.
    if (element->actionIndex >= static_cast<int32_t>(index)) element->actionIndex--;
    if (element->actions.empty()) {
        if (currentTarget == element) {
            currentTargetSalvaged = true;
        } else {
            action.reset();  // before its element and the node go
            deleteElement(element);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    Element* element = findElement(target);
    if (!element) return;
    if (element->currentAction && !element->salvagedAction &&
        std::find(element->actions.begin(), element->actions.end(), element->currentAction) != element->actions.end()) {
        element->salvagedAction = element->currentAction;
    }
    std::vector<RefPtr<Action>> removed;
    removed.swap(element->actions);
    // The increment in update turns this into 0, so actions added to the emptied list are stepped
    // from its start.
    element->actionIndex = -1;
    if (currentTarget == element) {
        currentTargetSalvaged = true;
        while (!removed.empty()) removed.pop_back();
    } else {
        // Released before the element goes, from the last to the first.
        while (!removed.empty()) removed.pop_back();
        // Releasing the actions may have run code that deleted the element or added a new action
        // to it, so both are tested again.
        if (findElement(target) == element && element->actions.empty()) deleteElement(element);
    }
}

void ActionManager::removeAllActions() {
    ++walking;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]) removeAllActionsFromTarget(order[i]->target);
    }
    --walking;
    compactOrder();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = findElement(action->getOriginalTarget());
    if (!element) return;
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end()) {
        removeActionAtIndex(static_cast<size_t>(it - element->actions.begin()), element);
    }
}

void ActionManager::removeActionByTag(int32_t tag, Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    const size_t limit = element->actions.size();
    for (size_t i = 0; i < limit; ++i) {
        Action* a = element->actions[i];
        if (a->getTag() == tag && a->getOriginalTarget() == target) {
            removeActionAtIndex(i, element);
            break;
        }
    }
}

void ActionManager::removeAllActionsByTag(int32_t tag, Node* target) {
    Element* element = findElement(target);
    if (!element) return;
    size_t limit = element->actions.size();
    size_t i = 0;
    while (i < limit) {
        Action* a = element->actions[i];
        if (a->getTag() == tag && a->getOriginalTarget() == target) {
            const bool last = element->actions.size() == 1;
            removeActionAtIndex(i, element);
            // The element may be gone once its last action went.
            if (last) return;
            // i stays put as the next action has moved into its place; the lower limit keeps
            // actions added meanwhile out of the search.
            --limit;
        } else {
            ++i;
        }
    }
}

Action* ActionManager::getActionByTag(int32_t tag, const Node* target) const {
    Element* element = findElement(target);
    if (!element) return nullptr;
    for (Action* a : element->actions) {
        if (a->getTag() == tag) return a;
    }
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = findElement(target);
    // Actions of a paused node are counted as well.
    return element ? static_cast<ssize_t>(element->actions.size()) : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = findElement(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = findElement(target)) element->paused = false;
}

Vector<Node*> ActionManager::pauseAllRunningActions() {
    Vector<Node*> paused;
    for (Element* e : order) {
        if (e && !e->paused) {
            e->paused = true;
            // Only nodes paused here are returned, so handing the list to resumeTargets leaves
            // those paused earlier as they were.
            paused.pushBack(e->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& nodes) {
    for (Node* node : nodes) resumeTarget(node);
}

void ActionManager::update(float dt) {
    // An action that steps the manager again (a call-func running a frame) would walk the
    // elements under the walk that holds them.
    if (updating) {
        logWarning("ActionManager: update called from an action's step; ignored");
        return;
    }
    updating = true;
    ++walking;
    // Elements added during the walk are appended and reached in the same pass.
    for (size_t i = 0; i < order.size(); ++i) {
        Element* e = order[i];
        if (!e) continue;
        Element* previousTarget = currentTarget;
        const bool previousSalvaged = currentTargetSalvaged;
        currentTarget = e;
        currentTargetSalvaged = false;
        // Read once before the loop, so a node paused by one of its own actions still has the rest
        // stepped in this pass.
        if (!e->paused) {
            for (e->actionIndex = 0; e->actionIndex < static_cast<int32_t>(e->actions.size()); e->actionIndex++) {
                Action* current = e->actions[static_cast<size_t>(e->actionIndex)];
                e->currentAction = current;
                if (!current) continue;
                current->step(dt);
                if (e->salvagedAction) {
                    // The action was removed during its own step: it is let go now, without a call
                    // to stop or a second removal.
                    e->salvagedAction.reset();
                } else if (current->isDone()) {
                    current->stop();
                    // Cleared first, or removeActionAtIndex would salvage the action, and the next
                    // action's step would then be taken for one that removed itself.
                    e->currentAction = nullptr;
                    removeAction(current);
                }
                e->currentAction = nullptr;
            }
        }
        const bool salvaged = currentTargetSalvaged;
        currentTarget = previousTarget;
        currentTargetSalvaged = previousSalvaged;
        // An action added after the list was emptied keeps the element in use, so the flag alone
        // isn't enough.
        if (salvaged && e->actions.empty()) deleteElement(e);
    }
    --walking;
    updating = false;
    compactOrder();
}

} // namespace ge
