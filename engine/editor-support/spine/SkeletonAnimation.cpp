// spine::SkeletonAnimation: tracks, queues, mixes, listeners and each frame's pose. Main thread.
#include "spine/SkeletonAnimation.h"

#include <new>

#include "base/Log.h"
#include "base/RefPtr.h"
#include "spine/spine-ge.h"

namespace spine {

// The listeners of one track entry, hung on its renderer object; allocated with the kit's
// allocator and freed by the entry's disposal.
struct SkeletonAnimation::EntryListeners {
    // Drives a skeleton from an animation state and passes its events on to listeners. Events take
    // two paths: stateListener leads to the node's own listeners, entryListener to those hung on a
    // single track entry, and both end in dispatch. Each frame, update advances the tracks, poses
    // the skeleton and recomputes its world transforms. The calls that can fire events hold a
    // reference to the node until they return. Without a skeleton no state is created, and the
    // playback methods then do nothing.
    StartListener start;
    EndListener end;
    CompleteListener complete;
    EventListener event;
};

namespace {

using EntryListeners = SkeletonAnimation::EntryListeners;

// The kit calls back with a plain function, so the node is found through the state's
// rendererObject, which the constructor sets.
void stateListener(spAnimationState* state, int trackIndex, spEventType type, spEvent* event, int loopCount) {
    static_cast<SkeletonAnimation*>(state->rendererObject)->onAnimationStateEvent(trackIndex, type, event, loopCount);
}

// The node comes from the state's rendererObject; the entry's own rendererObject holds its
// listeners instead, so the two must not be confused.
void entryListener(spAnimationState* state, spTrackEntry* entry, int trackIndex, spEventType type, spEvent* event,
                   int loopCount) {
    static_cast<SkeletonAnimation*>(state->rendererObject)->onTrackEntryEvent(entry, trackIndex, type, event, loopCount);
}

// Installed as the state's disposal hook. The listeners were built by placement new in kit memory,
// so their destructor is called by hand and the block goes back through spFree; delete would not
// match. The entry is disposed last, because its rendererObject is read first.
void disposeTrackEntry(spTrackEntry* entry) {
    if (auto* listeners = static_cast<EntryListeners*>(entry->rendererObject)) {
        listeners->~EntryListeners();
        spFree(listeners);
        entry->rendererObject = nullptr;
    }
    spTrackEntry_dispose(entry);
}

// Calls the listener of the type, when it is set, through a copy, so that a listener may
// replace itself; the other types go nowhere.
void dispatch(const StartListener& start, const EndListener& end, const CompleteListener& complete,
              const EventListener& eventListener, int trackIndex, int type, spEvent* event, int loopCount) {
    // Start and end listeners get the track alone, complete adds the loop count, and event adds
    // the event.
    switch (type) {
    case SP_ANIMATION_START:
        if (start) {
            const StartListener call = start;
            call(trackIndex);
        }
        break;
    case SP_ANIMATION_END:
        if (end) {
            const EndListener call = end;
            call(trackIndex);
        }
        break;
    case SP_ANIMATION_COMPLETE:
        if (complete) {
            const CompleteListener call = complete;
            call(trackIndex, loopCount);
        }
        break;
    case SP_ANIMATION_EVENT:
        if (eventListener) {
            const EventListener call = eventListener;
            call(trackIndex, event);
        }
        break;
    default:
        break;
    }
}

// Listeners may let go of the node (a script removing it when its animation completes): it
// stays alive until the state operation that called them has returned.
using KeepAlive = ge::RefPtr<ge::Ref>;

} // namespace

// The constructor cannot report failure, so a missing skeleton is the sign of it: the node is
// deleted and null returned. A good node is autoreleased, and the caller must retain it to keep
// it.
SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                     float scale) {
    auto* node = new SkeletonAnimation(skeletonDataFile, atlasFile, scale);
    if (!node->getSkeleton()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonAnimation::SkeletonAnimation(const std::string& skeletonDataFile, const std::string& atlasFile, float scale)
    : SkeletonRenderer(skeletonDataFile, atlasFile, scale) {
    // A node whose files did not load keeps no state; createWithFile then discards it.
    if (!getSkeleton()) return;
    state = spAnimationState_create(spAnimationStateData_create(getSkeleton()->data));
    // Set before any track is started, since the callbacks cast this pointer back to the node.
    state->rendererObject = this;
    state->listener = stateListener;
    state->disposeTrackEntry = disposeTrackEntry;
}

SkeletonAnimation::~SkeletonAnimation() {
    if (!state) return;
    // The data is reached through the state, so it must go before the state is disposed. Data not
    // owned by this node is left alone.
    if (ownsAnimationStateData) spAnimationStateData_dispose(state->data);
    spAnimationState_dispose(state);
}

// A delta that acceptsDelta refuses skips the whole frame, the base class update included.
void SkeletonAnimation::update(float deltaTime) {
    if (!acceptsDelta(deltaTime)) return;
    SkeletonRenderer::update(deltaTime);
    if (!state) return;
    // Taken before the state moves, because a listener called along the way may drop the last
    // other reference; the lines below still use the node's state and skeleton.
    KeepAlive keep(this);
    // The time scale speeds up or slows down the tracks: a delta of 0.1 at scale 2 advances them
    // by 0.2.
    spAnimationState_update(state, deltaTime * getTimeScale());
    spAnimationState_apply(state, getSkeleton());
    // Must follow apply, which changes the bones' local pose; otherwise the world transforms would
    // lag behind it.
    spSkeleton_updateWorldTransform(getSkeleton());
}

void SkeletonAnimation::setMix(const std::string& fromName, const std::string& toName, float duration) {
    if (state) spAnimationStateData_setMixByName(state->data, fromName, toName, duration);
}

// An unknown name is logged and gives null, which makes setAnimation and addAnimation return null
// without touching the track. Both test state first, because the skeleton is used here without a
// check.
const spAnimation* SkeletonAnimation::findAnimation(const std::string& name) const {
    const spAnimation* animation = spSkeletonData_findAnimation(getSkeleton()->data, name);
    if (!animation) ge::logWarning("Spine: Animation not found: %s", name.c_str());
    return animation;
}

// The entry returned belongs to the state, which disposes of it through disposeTrackEntry. Use it
// to attach track listeners, but do not free it or keep it beyond the entry's life.
spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    if (!state) return nullptr;
    const spAnimation* animation = findAnimation(name);
    if (!animation) return nullptr;
    KeepAlive keep(this);
    return spAnimationState_setAnimation(state, trackIndex, animation, loop);
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    if (!state) return nullptr;
    const spAnimation* animation = findAnimation(name);
    if (!animation) return nullptr;
    KeepAlive keep(this);
    return spAnimationState_addAnimation(state, trackIndex, animation, loop, delay);
}

void SkeletonAnimation::clearTracks() {
    if (!state) return;
    // Clearing can fire listeners too, so the node is held here as in update.
    KeepAlive keep(this);
    spAnimationState_clearTracks(state);
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    if (!state) return;
    KeepAlive keep(this);
    spAnimationState_clearTrack(state, trackIndex);
}

// The four setters replace the node's earlier listener of that kind. An empty listener turns the
// kind off, as dispatch tests it before calling.
void SkeletonAnimation::setStartListener(const StartListener& listener) { startListener = listener; }
void SkeletonAnimation::setEndListener(const EndListener& listener) { endListener = listener; }
void SkeletonAnimation::setCompleteListener(const CompleteListener& listener) { completeListener = listener; }
void SkeletonAnimation::setEventListener(const EventListener& listener) { eventListener = listener; }

// Gives the entry's listener set, making it on first use, so entries without listeners cost
// nothing extra. Null comes back for a null entry or when memory runs out, and the track setters
// then ignore the request.
SkeletonAnimation::EntryListeners* SkeletonAnimation::entryListeners(spTrackEntry* entry) {
    if (!entry) return nullptr;
    if (!entry->rendererObject) {
        void* memory = spAlloc(sizeof(EntryListeners), __FILE__, __LINE__);
        if (!memory) {
            ge::logWarning("Spine: no memory for the listeners of a track entry");
            return nullptr;
        }
        // The memory is raw, so the listener objects must be constructed in place before anything
        // is assigned to them.
        entry->rendererObject = new (memory) EntryListeners();
        // The entry's callback is hooked up together with its listener set, so an entry that has
        // no set does not call back through it.
        entry->listener = entryListener;
    }
    return static_cast<EntryListeners*>(entry->rendererObject);
}

void SkeletonAnimation::setTrackStartListener(spTrackEntry* entry, const StartListener& listener) {
    if (EntryListeners* listeners = entryListeners(entry)) listeners->start = listener;
}

void SkeletonAnimation::setTrackEndListener(spTrackEntry* entry, const EndListener& listener) {
    if (EntryListeners* listeners = entryListeners(entry)) listeners->end = listener;
}

void SkeletonAnimation::setTrackCompleteListener(spTrackEntry* entry, const CompleteListener& listener) {
    if (EntryListeners* listeners = entryListeners(entry)) listeners->complete = listener;
}

void SkeletonAnimation::setTrackEventListener(spTrackEntry* entry, const EventListener& listener) {
    if (EntryListeners* listeners = entryListeners(entry)) listeners->event = listener;
}

// Serves the listeners that hear about all tracks of the node; the track index tells them which
// one it was.
void SkeletonAnimation::onAnimationStateEvent(int trackIndex, int type, spEvent* event, int loopCount) {
    dispatch(startListener, endListener, completeListener, eventListener, trackIndex, type, event, loopCount);
}

void SkeletonAnimation::onTrackEntryEvent(spTrackEntry* entry, int trackIndex, int type, spEvent* event,
                                          int loopCount) {
    // A missing entry or one without a listener set ends quietly, as there is nobody to tell.
    const auto* listeners = entry ? static_cast<const EntryListeners*>(entry->rendererObject) : nullptr;
    if (!listeners) return;
    dispatch(listeners->start, listeners->end, listeners->complete, listeners->event, trackIndex, type, event,
             loopCount);
}

} // namespace spine
