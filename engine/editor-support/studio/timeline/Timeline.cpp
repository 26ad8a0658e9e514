// studio::timeline::Timeline: the key frames of one property of one node.
#include "studio/timeline/Timeline.h"

#include <algorithm>
#include <new>

#include "base/Create.h"

namespace studio {
namespace timeline {

Timeline* Timeline::create() {
    return ge::createAutoreleased(new (std::nothrow) Timeline(), [](Timeline*) { return true; });
}

Timeline::~Timeline() {
    // A frame someone else still holds must not reach back into a freed timeline.
    for (Frame* frame : frames)
        if (frame->getTimeline() == this) frame->setTimeline(nullptr);
}

void Timeline::gotoFrame(int frameIndex) {
    if (frames.empty()) return;
    seekKeyFrame(frameIndex);
    applyCurrentKeyFrame(frameIndex);
}

void Timeline::stepToFrame(int frameIndex) {
    if (frames.empty()) return;
    advanceKeyFrame(frameIndex);
    applyCurrentKeyFrame(frameIndex);
}

size_t Timeline::positionAfter(unsigned int index, bool orEqual) const {
    size_t position = frames.size();
    while (position > 0 && (orEqual ? keyOf(position - 1) >= index : keyOf(position - 1) > index)) --position;
    return position;
}

void Timeline::addFrame(Frame* frame) {
    if (!frame) return;
    frames.insert(positionAfter(frame->getFrameIndex(), false), frame);
    frame->setTimeline(this);
}

void Timeline::addFrames(const std::vector<Frame*>& read) {
    frames.reserve(frames.size() + read.size());
    for (Frame* frame : read) {
        if (!frame) continue;
        frames.pushBack(frame);
        frame->setTimeline(this);
    }
    // Stable: frames of one index keep the order they came in, as one addFrame after another.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const Frame* a, const Frame* b) { return a->getFrameIndex() < b->getFrameIndex(); });
}

void Timeline::insertFrame(Frame* frame, int index) {
    if (!frame) return;
    // first <= last: the scan for first also steps back over the frames of an equal index.
    size_t first = positionAfter(frame->getFrameIndex(), true);
    size_t last = positionAfter(frame->getFrameIndex(), false);
    size_t wanted = index < 0 ? 0 : static_cast<size_t>(index);
    frames.insert(std::clamp(wanted, first, last), frame);
    frame->setTimeline(this);
}

void Timeline::removeFrame(Frame* frame) {
    if (!frame) return;
    frame->setTimeline(nullptr);
    if (!frames.contains(frame)) return;
    if (currentKeyFrame == frame) currentKeyFrame = nullptr;
    // Last: the list may hold the frame's only reference.
    frames.eraseObject(frame);
    if (fromIndex >= frames.size()) fromIndex = 0;
    if (toIndex >= frames.size()) toIndex = 0;
}

void Timeline::setNode(ge::Node* target) {
    node = target;
    for (Frame* frame : frames) frame->setNode(target);
}

Timeline* Timeline::clone() {
    Timeline* timeline = create();
    timeline->setActionTag(actionTag);
    for (Frame* frame : frames) timeline->addFrame(frame->clone());
    return timeline;
}

void Timeline::applyCurrentKeyFrame(int frameIndex) {
    if (!currentKeyFrame) return;
    float percent =
        span == 0 ? 0.0f
                  : static_cast<float>(frameIndex - static_cast<int>(currentKeyFrameIndex)) / static_cast<float>(span);
    currentKeyFrame->apply(percent);
}

void Timeline::enter(Frame* frame, Frame* next, int frameIndex) {
    currentKeyFrame = frame;
    frame->enterFrame(next, frameIndex);
}

// Frame numbers compare as unsigned: a negative one lies past every key frame.
void Timeline::seekKeyFrame(int frameIndex) {
    const size_t n = frames.size();
    if (n == 0) return;
    const unsigned int f = static_cast<unsigned int>(frameIndex);
    const unsigned int previous = currentKeyFrameIndex;
    Frame* first = frames.at(0);
    if (f < keyOf(0)) {
        fromIndex = 0;
        toIndex = n > 1 ? 1 : 0;
        currentKeyFrameIndex = 0;
        span = keyOf(0);
        if (previous >= keyOf(0) || currentKeyFrame != first) enter(first, first, frameIndex);
        return;
    }
    if (f >= keyOf(n - 1)) {
        fromIndex = n - 1;
        toIndex = 0;
        currentKeyFrameIndex = keyOf(n - 1);
        span = 0;
        Frame* last = frames.at(n - 1);
        if (currentKeyFrame != last) enter(last, last, frameIndex);
        return;
    }
    // Here k(0) <= f < k(n - 1), so there are at least two frames.
    size_t low = 0, high = n - 1;
    bool found = false;
    size_t mid = 0;
    while (low <= high) {
        mid = (low + high) / 2;
        if (keyOf(mid) <= f && mid + 1 < n && f < keyOf(mid + 1)) {
            found = true;
            break;
        }
        if (keyOf(mid) > f) {
            if (mid == 0) break;
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    // Frames out of order give no bracket: nothing changes.
    if (!found) return;
    fromIndex = mid;
    toIndex = mid + 1;
    currentKeyFrameIndex = keyOf(fromIndex);
    span = keyOf(toIndex) - keyOf(fromIndex);
    Frame* from = frames.at(fromIndex);
    if ((fromIndex == 0 && previous < keyOf(0)) || currentKeyFrame != from) enter(from, frames.at(toIndex), frameIndex);
}

void Timeline::advanceKeyFrame(int frameIndex) {
    const size_t n = frames.size();
    if (n == 0) return;
    unsigned int f = static_cast<unsigned int>(frameIndex);
    if (currentKeyFrameIndex <= f && f < currentKeyFrameIndex + span) return;
    if (f < keyOf(0)) {
        currentKeyFrameIndex = 0;
        span = keyOf(0);
        enter(frames.at(0), frames.at(0), frameIndex);
        return;
    }
    if (f >= keyOf(n - 1)) {
        if (currentKeyFrameIndex >= keyOf(n - 1)) return;
        f = keyOf(n - 1);
    }
    if (toIndex >= n) toIndex = 0;
    Frame* from = nullptr;
    Frame* to = nullptr;
    // One pass at most: with frames in order the stop comes within it, and frames whose index
    // a script changed after adding them cannot keep the walk going.
    for (size_t walked = 0; walked < n; ++walked) {
        fromIndex = toIndex;
        from = frames.at(fromIndex);
        currentKeyFrameIndex = keyOf(fromIndex);
        toIndex = fromIndex + 1 < n ? fromIndex + 1 : 0;
        to = frames.at(toIndex);
        if (f == keyOf(fromIndex) || (keyOf(fromIndex) < f && f < keyOf(toIndex))) break;
        if (from->isEnterWhenPassed()) {
            from->enterFrame(to, static_cast<int>(keyOf(fromIndex)));
            // A listener changed the frames under the walk: start afresh next time.
            if (frames.size() != n) {
                currentKeyFrame = nullptr;
                fromIndex = toIndex = 0;
                return;
            }
        }
    }
    if (fromIndex == n - 1 || to->getFrameIndex() < from->getFrameIndex()) to = from;
    span = to->getFrameIndex() - from->getFrameIndex();
    enter(from, to, static_cast<int>(f));
}

} // namespace timeline
} // namespace studio
