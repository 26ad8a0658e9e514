// studio::ActionNode: the key frames of one widget in a legacy UI action, five lists by frame
// type, turned into one engine action (a spawn of one sequence per list); it can also put its
// widget into the state of any point in time. Main thread only.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "studio/ActionFrame.h"

namespace ge {
class Action;
class Node;
class Spawn;
} // namespace ge

namespace studio {

class BinaryLoader;
struct stExpBinaryNode;

class ActionNode : public ge::Ref {
public:
    ActionNode();
    ~ActionNode() override;

    // Puts the target into the state the frames give it at time (seconds).
    virtual void seekToTime(float time);
    virtual void startAction();
    virtual void haltAction();
    // The action tag and frames of a node object of the "animation" member, then the target.
    virtual void loadFromJson(const rapidjson::Value& nodeValue, ge::Ref* root);
    virtual void loadFromBinary(BinaryLoader* loader, const stExpBinaryNode* nodeRecord, ge::Ref* root);
    // Whether the last started run is done (true when none was started).
    virtual bool isFinishedOnce();
    virtual ge::Node* getTargetNode();
    virtual void rebuildAction();
    virtual void runOnTarget();
    // The first widget of root's tree (depth first, the root first) with this node's tag.
    virtual void bindTargetFromRoot(ge::Ref* root);
    // The destination frame's action from source, started on the target and set to progress.
    virtual void applyFrameAt(float duration, float progress, ActionFrame* source, ActionFrame* destination);

    // Also rebuilds the action.
    void setUnitTime(float time);
    float getUnitTime() const { return unitTime; }
    void setActionTag(int tag) { actionTag = tag; }
    int getActionTag() const { return actionTag; }
    // Appended to the list of its frame type; a frame of no known type is ignored.
    void addFrame(ActionFrame* frame);
    const ge::Vector<ActionFrame*>& getFrames(int frameType) const { return frameLists[frameType]; }
    // Over the first and last frames of the non-empty lists; 0 when every list is empty.
    int firstFrameIndex() const;
    int lastFrameIndex() const;
    ge::Ref* getTarget() const { return target; }

protected:
    float unitTime = 0.1f;
    int actionTag = 0;
    ge::RefPtr<ge::Spawn> spawn;
    ge::RefPtr<ge::Action> runAction;  // the action last started on the target
    // Held: the actions outlive the tree they were loaded for (until the manager lets them go),
    // and stopping or seeking them must not reach a freed widget.
    ge::RefPtr<ge::Ref> target;
    static constexpr int frameListCount = kKeyframeMax;
    ge::Vector<ActionFrame*> frameLists[frameListCount];
};

} // namespace studio
