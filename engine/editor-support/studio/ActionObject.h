// studio::ActionObject: one named legacy UI action, a list of action nodes started together
// and watched each frame through the scheduler until all are done (then looped or ended).
// Main thread only.
#pragma once

#include <string>

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace ge {
class CallFunc;
class Scheduler;
} // namespace ge

namespace studio {

class ActionNode;
class BinaryLoader;
struct stExpBinaryNode;

class ActionObject : public ge::Ref {
public:
    // Takes the director's scheduler.
    ActionObject();
    ~ActionObject() override;

    void setName(const std::string& value) { name = value; }
    const std::string& getName() const { return name; }
    void setLoop(bool value) { loop = value; }
    bool getLoop() const { return loop; }
    // Also hands the value to every node, which rebuilds its action.
    void setUnitTime(float time);
    float getUnitTime() const { return unitTime; }
    void setCurrentTime(float time) { currentTime = time; }
    float getCurrentTime() const { return currentTime; }
    float getTotalTime() const { return totalTime; }
    bool isPlaying() const { return playing; }

    // Null is ignored; an added node is given the object's unit time.
    void addActionNode(ActionNode* node);
    // The first occurrence goes; null is ignored.
    void removeActionNode(ActionNode* node);
    const ge::Vector<ActionNode*>& getActionNodes() const { return actionNodes; }

    // From the start: every node is put into its state at time 0 and started together.
    void play();
    // The same; callback (retained) runs each time all nodes are done.
    void play(ge::CallFunc* callback);
    // Only marks the object paused: the running actions go on.
    void pause();
    void stop();
    // Puts every node into its state at time (seconds); playback does not advance it.
    void updateToFrameByTime(float time);
    // The per-frame check while playing.
    void simulationActionUpdate(float dt);

    void loadFromJson(const rapidjson::Value& actionValue, ge::Ref* root);
    void loadFromBinary(BinaryLoader* loader, const stExpBinaryNode* actionRecord, ge::Ref* root);

private:
    void appendLoadedNode(ActionNode* node);
    void computeTotalTime();

    ge::Vector<ActionNode*> actionNodes;
    std::string name;
    bool loop = false;
    bool paused = false;
    bool playing = false;
    float unitTime = 0.1f;  // seconds per frame index
    float currentTime = 0.0f;
    ge::RefPtr<ge::Scheduler> scheduler;
    ge::RefPtr<ge::CallFunc> completionCallback;  // or null
    float totalTime = 0.0f;
};

} // namespace studio
