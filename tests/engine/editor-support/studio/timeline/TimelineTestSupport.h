// Small makers for the timeline tests: key frames at an index, timelines of them, and nodes that
// carry an action tag the way the readers leave it.
#pragma once

#include <initializer_list>
#include <string>

#include "2d/node/Node.h"
#include "studio/timeline/ActionTimelineData.h"
#include "studio/timeline/Frame.h"
#include "studio/timeline/Timeline.h"

namespace tltest {

template <class F>
F* frameAt(unsigned int index, bool tween = true) {
    F* frame = F::create();
    frame->setFrameIndex(index);
    frame->setTween(tween);
    return frame;
}

inline studio::timeline::Timeline* timelineOf(int actionTag, std::initializer_list<studio::timeline::Frame*> frames) {
    studio::timeline::Timeline* timeline = studio::timeline::Timeline::create();
    timeline->setActionTag(actionTag);
    for (studio::timeline::Frame* frame : frames) timeline->addFrame(frame);
    return timeline;
}

inline ge::Node* taggedNode(int actionTag, const std::string& name = "") {
    ge::Node* node = ge::Node::create();
    node->setName(name);
    node->setUserObject(studio::timeline::ActionTimelineData::create(actionTag));
    return node;
}

} // namespace tltest
