// ge::ActionManager: runs the actions of every node, one entry per target. The director
// schedules its update before every other per-frame update. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Registers the action for the target (both retained) and starts it on the target. A new
    // target entry starts paused or not according to the flag.
    void addAction(Action* action, Node* target, bool paused);
    // These stop and remove.
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int32_t tag, Node* target);
    void removeAllActionsByTag(int32_t tag, Node* target);

    Action* getActionByTag(int32_t tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every running action of every target that is not paused; finished actions are
    // stopped and removed.
    void update(float dt);

private:
    struct Element {
        Node* target;                  // retained
        std::vector<Action*> actions;  // each retained; null holes while an update runs
        bool paused;
    };

    Element* findElement(const Node* target) const;
    // Stops the action and takes it out of its slot; during an update the release waits.
    void removeActionAt(Element* element, size_t index);
    // Drops holes and empty entries (releasing their targets) once no update runs.
    void compact();

    std::vector<Element*> elements;
    std::vector<Action*> releasedDuringUpdate;
    bool updating = false;
};

} // namespace ge
