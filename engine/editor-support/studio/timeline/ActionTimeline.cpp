// studio::timeline::ActionTimeline: the editor's animation of a node tree.
#include "studio/timeline/ActionTimeline.h"

#include <climits>
#include <cmath>
#include <new>

#include "2d/node/Node.h"
#include "base/Create.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "studio/timeline/ActionTimelineData.h"

namespace studio {
namespace timeline {

namespace {

// Holds the action and its target for the length of a step or a jump: a listener called inside
// may stop the action or take its node out of the tree, which would otherwise free either while
// the step still works on them.
struct HeldDuringCall {
    HeldDuringCall(ge::Ref* action, ge::Ref* target) : action(action), target(target) {}
    const ge::RefPtr<ge::Ref> action;
    const ge::RefPtr<ge::Ref> target;  // released first, as it was taken last
};

// The frame number at a time, held to the range of an int: a file's speed may carry the time
// beyond any frame number.
int frameAtTime(double time, float frameInterval) {
    const double frame = std::trunc(time / frameInterval);
    if (!(frame > static_cast<double>(INT_MIN))) return INT_MIN;
    if (frame >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(frame);
}

} // namespace

ActionTimeline* ActionTimeline::create() { return ge::createAutoreleased(new (std::nothrow) ActionTimeline()); }

ActionTimeline::~ActionTimeline() {
    for (Timeline* timeline : timelineList)
        if (timeline->getActionTimeline() == this) timeline->setActionTimeline(nullptr);
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* action = create();
    action->setDuration(duration);
    action->setTimeSpeed(timeSpeed);
    for (const auto& entry : timelineMap)
        for (Timeline* timeline : entry.second) action->addTimeline(timeline->clone());
    return action;
}

void ActionTimeline::startWithTarget(ge::Node* node) {
    ge::Action::startWithTarget(node);
    if (!node) return;
    setTag(node->getTag());
    // Each node before its children; the child lists are copies, so a node taken out meanwhile
    // is still alive while it is visited.
    std::function<void(ge::Node*)> visit = [this, &visit](ge::Node* current) {
        if (auto* data = dynamic_cast<ActionTimelineData*>(current->getUserObject())) {
            auto entry = timelineMap.find(data->getActionTag());
            if (entry != timelineMap.end())
                for (Timeline* timeline : entry->second) timeline->setNode(current);
        }
        ge::Vector<ge::Node*> children(current->getChildren());
        for (ge::Node* child : children) visit(child);
    };
    visit(node);
}

void ActionTimeline::step(float delta) {
    if (!playing || timelineMap.empty() || duration == 0) return;
    HeldDuringCall held(this, target);
    // The product in float and the sum in double, so that a frame interval's worth of steps
    // lands where the editor's player puts it.
    time += delta * timeSpeed;
    currentFrame = frameAtTime(time, frameInterval);
    stepToFrame(currentFrame);
    if (time > endFrame * frameInterval) {
        if (lastFrameListener) {
            LastFrameCallFunc listener = lastFrameListener; // it may clear itself
            listener();
        }
        playing = loop;
        if (!playing)
            time = endFrame * frameInterval;
        else
            gotoFrameAndPlay(startFrame, endFrame, true);
    }
}

void ActionTimeline::setTimeSpeed(float speed) {
    if (!std::isfinite(speed)) {
        ge::logWarning("ActionTimeline: time speed %f refused", static_cast<double>(speed));
        return;
    }
    timeSpeed = speed;
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loopOn) { gotoFrameAndPlay(startIndex, duration, loopOn); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loopOn) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loopOn);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loopOn) {
    startFrame = startIndex;
    endFrame = endIndex;
    currentFrame = currentFrameIndex;
    loop = loopOn;
    time = currentFrame * frameInterval;
    resume();
    gotoFrame(currentFrame);
}

void ActionTimeline::gotoFrameAndPause(int startIndex) {
    startFrame = currentFrame = startIndex;
    time = currentFrame * frameInterval;
    pause();
    gotoFrame(currentFrame);
}

void ActionTimeline::setCurrentFrame(int frameIndex) {
    if (frameIndex < startFrame || frameIndex > endFrame) return;
    currentFrame = frameIndex;
    time = currentFrame * frameInterval;
}

void ActionTimeline::addTimeline(Timeline* timeline) {
    if (!timeline || timelineList.contains(timeline)) return;
    timelineMap[timeline->getActionTag()].pushBack(timeline);
    timelineList.pushBack(timeline);
    timeline->setActionTimeline(this);
}

void ActionTimeline::removeTimeline(Timeline* timeline) {
    if (!timeline) return;
    auto entry = timelineMap.find(timeline->getActionTag());
    if (entry == timelineMap.end() || !entry->second.contains(timeline)) return;
    timeline->setActionTimeline(nullptr);
    entry->second.eraseObject(timeline);
    // Last: the list may hold the timeline's only reference.
    timelineList.eraseObject(timeline);
}

void ActionTimeline::gotoFrame(int frameIndex) {
    if (!target) return;
    HeldDuringCall held(this, target);
    // A copy: a listener may add or remove timelines while they move.
    ge::Vector<Timeline*> timelines(timelineList);
    for (Timeline* timeline : timelines) timeline->gotoFrame(frameIndex);
}

void ActionTimeline::stepToFrame(int frameIndex) {
    ge::Vector<Timeline*> timelines(timelineList);
    for (Timeline* timeline : timelines) timeline->stepToFrame(frameIndex);
}

void ActionTimeline::emitFrameEvent(Frame* frame) {
    if (!frameEventListener) return;
    FrameEventCallFunc listener = frameEventListener; // it may replace itself
    listener(frame);
}

} // namespace timeline
} // namespace studio
