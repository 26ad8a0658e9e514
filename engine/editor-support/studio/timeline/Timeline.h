// studio::timeline::Timeline: the key frames of one property of one node, found through the
// node's action tag. Seeks (jumps) and advances (playing, where passed event frames still fire)
// to a frame number. Main thread only.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "studio/timeline/Frame.h"

namespace studio {
namespace timeline {

class ActionTimeline;

class Timeline : public ge::Ref {
public:
    static Timeline* create();

    // Scripts construct one bare ("new") and initialise it themselves.
    Timeline() = default;
    ~Timeline() override;

    // Jump: finds the key frame of frameIndex and applies it.
    virtual void gotoFrame(int frameIndex);
    // Play: walks on from the key frame reached last, entering passed event frames.
    virtual void stepToFrame(int frameIndex);

    virtual const ge::Vector<Frame*>& getFrames() const { return frames; }
    // Frames stay in ascending order of frame index: a frame goes after those with an index not
    // above its own, so out-of-order data cannot send the walk round in circles.
    virtual void addFrame(Frame* frame);
    // As addFrame for each, in one sort: a reader's frames in any order, linear in their number
    // but for the sort.
    void addFrames(const std::vector<Frame*>& read);
    // At position index, moved to the nearest position that keeps the order.
    virtual void insertFrame(Frame* frame, int index);
    virtual void removeFrame(Frame* frame);

    virtual void setActionTag(int tag) { actionTag = tag; }
    virtual int getActionTag() const { return actionTag; }
    // Passed to every frame held now; frames added later do not get it. Not retained.
    virtual void setNode(ge::Node* node);
    virtual ge::Node* getNode() const { return node; }
    // The action holding this timeline; not retained.
    virtual void setActionTimeline(ActionTimeline* action) { actionTimeline = action; }
    virtual ActionTimeline* getActionTimeline() const { return actionTimeline; }

    // A new autoreleased timeline with the tag and clones of the frames (no node, no action).
    virtual Timeline* clone();

    // The current key frame's value at frameIndex.
    virtual void applyCurrentKeyFrame(int frameIndex);
    // Finds the key frame of frameIndex by search; enters it unless it is current already.
    virtual void seekKeyFrame(int frameIndex);
    // Walks on from the current key frame to the one of frameIndex, in at most one pass.
    virtual void advanceKeyFrame(int frameIndex);

protected:
    // Makes frame the current key frame and enters it.
    void enter(Frame* frame, Frame* next, int frameIndex);
    unsigned int keyOf(size_t position) const { return frames.at(position)->getFrameIndex(); }
    // The first position, counted back from the end, after which every frame has an index
    // above (or, with orEqual, at least) index: the end for frames added in order.
    size_t positionAfter(unsigned int index, bool orEqual) const;

    ge::Vector<Frame*> frames;
    Frame* currentKeyFrame = nullptr;  // not held: one of frames, cleared when it is removed
    unsigned int currentKeyFrameIndex = 0;
    size_t fromIndex = 0;
    size_t toIndex = 0;
    unsigned int span = 0; // frames from the current key frame to the next; 0 at the last
    int actionTag = 0;
    ActionTimeline* actionTimeline = nullptr;  // not held: the action listing this timeline clears it on letting go
    ge::WeakRef<ge::Node> node;  // it may leave the tree while the action plays
};

} // namespace timeline
} // namespace studio
