// ge::ActionManager: runs the actions of every node, one element per target in order of
// addition. The director schedules its update before every other per-frame update. Removals
// from inside an action's own step are expected and handled. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace ge {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Retains the action, starts it on the target. A new element takes the paused flag; an
    // existing one keeps its own. A null argument or an action already running is refused.
    void addAction(Action* action, Node* target, bool paused);
    // Removals release without calling stop.
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action of the node with the tag whose starting target is the node.
    void removeActionByTag(int32_t tag, Node* target);
    void removeAllActionsByTag(int32_t tag, Node* target);

    // The first action of the node with the tag, whatever its starting target.
    Action* getActionByTag(int32_t tag, const Node* target) const;
    // Paused actions included; 0 for a node without actions.
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every element not paused yet and returns their nodes.
    Vector<Node*> pauseAllRunningActions();
    void resumeTargets(const Vector<Node*>& targets);

    // Steps every action of every element not paused; finished actions are stopped and removed.
    void update(float dt);

private:
    struct Element {
        std::vector<RefPtr<Action>> actions;
        RefPtr<Node> target;
        int32_t actionIndex = 0;
        Action* currentAction = nullptr;  // not held: set while it steps, from actions
        // Holds the stepping action once it is removed during its own step, until the step returns.
        RefPtr<Action> salvagedAction;
        bool paused = false;
    };

    Element* findElement(const Node* target) const;
    void removeActionAtIndex(size_t index, Element* element);
    void deleteElement(Element* element);
    // Drops the slots of deleted elements once no update walks the order.
    void compactOrder();

    std::unordered_map<const Node*, Element*> targets;
    std::vector<Element*> order;  // iteration order; null slots while an update walks it
    Element* currentTarget = nullptr;
    bool currentTargetSalvaged = false;
    int walking = 0;
    bool updating = false;
};

} // namespace ge
