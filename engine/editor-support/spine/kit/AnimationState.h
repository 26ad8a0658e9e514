// The skeleton kit's animation state: numbered tracks, each playing one track entry (an
// animation with its clock) with more entries queued behind it, crossfading from the entry it
// replaced, and reporting start, end, complete and keyed events to listeners. The rules of when
// each is reported are in ../README.md. Main thread only.
#pragma once

#include <deque>
#include <vector>

#include "spine/kit/SkeletonData.h"

struct spAnimation;
struct spAnimationState;
struct spAnimationStateData;
struct spSkeleton;

// Notification types, as the listeners receive them.
enum spEventType { SP_ANIMATION_START = 0, SP_ANIMATION_END = 1, SP_ANIMATION_COMPLETE = 2, SP_ANIMATION_EVENT = 3 };

// event is set for SP_ANIMATION_EVENT only and lives for the call; loopCount is set for
// SP_ANIMATION_COMPLETE only.
using spAnimationStateListener = void (*)(spAnimationState* state, int trackIndex, spEventType type, spEvent* event,
                                          int loopCount);
struct spTrackEntry;
// An entry's own listener hears that entry's notifications, before the state's listener.
using spTrackEntryListener = void (*)(spAnimationState* state, spTrackEntry* entry, int trackIndex, spEventType type,
                                      spEvent* event, int loopCount);
using spTrackEntryDisposal = void (*)(spTrackEntry* entry);

// Tracks are numbered from 0 to below this.
constexpr int SP_MAX_TRACKS = 256;

struct spTrackEntry {
    spAnimationState* state = nullptr;
    spTrackEntry* next = nullptr;      // queued to follow this one
    spTrackEntry* previous = nullptr;  // the entry this one crossfades from
    const spAnimation* animation = nullptr;
    int loop = 0;
    float delay = 0;      // seconds after the previous entry's start at which this one starts
    float time = 0;       // seconds played (scaled by timeScale)
    float lastTime = -1;  // time at the previous update; -1 before the first
    float endTime = 0;    // the animation's duration
    float timeScale = 1;
    float mixTime = 0, mixDuration = 0;  // crossfade from previous: seconds done and to do
    spTrackEntryListener listener = nullptr;
    void* rendererObject = nullptr;  // the host's, for example a listener record
};

struct spAnimationState {
    spAnimationStateData* data = nullptr;  // not owned
    float timeScale = 1;
    std::vector<spTrackEntry*> tracks;  // the current entry of each track; null for an empty one
    spAnimationStateListener listener = nullptr;
    void* rendererObject = nullptr;  // the host's
    // Called for every entry the state lets go of; spTrackEntry_dispose unless the host puts its
    // own here, which frees what it hung on the entry and then calls spTrackEntry_dispose.
    spTrackEntryDisposal disposeTrackEntry = nullptr;

    // The kit's own: notifications are queued while the state changes and delivered once it is
    // consistent; entries let go of meanwhile are disposed after the last delivery.
    struct Notification {
        spTrackEntry* entry;
        int trackIndex;
        spEventType type;
        spEvent event;
        bool hasEvent;
        int loopCount;
    };
    std::deque<Notification> pending;
    std::vector<spTrackEntry*> retired;
    bool delivering = false;
};

spAnimationState* spAnimationState_create(spAnimationStateData* data);
// Every remaining entry goes through the disposal hook; nothing is reported. Not from a listener.
void spAnimationState_dispose(spAnimationState* self);

// Advances every track by seconds × the state's time scale × the entry's time scale, reports
// what happened and moves queued entries up.
void spAnimationState_update(spAnimationState* self, float seconds);
// Poses the skeleton from every track, track 0 first; an entry crossfading from the one it
// replaced mixes into that one's pose linearly over the mix duration.
void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton);

// Replaces what plays on the track (its queue too); null for a null animation or a track out of
// range (logged).
spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation,
                                            int loop);
// Queues the animation after the track's current and queued entries, to start delay seconds
// after the one before it starts; a delay of 0 or less counts from that one's end less their
// mix duration. On an empty track the entry starts at once.
spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation,
                                            int loop, float delay);
// Reports end for the track's current entry and empties the track.
void spAnimationState_clearTrack(spAnimationState* self, int trackIndex);
void spAnimationState_clearTracks(spAnimationState* self);
// The entry playing on the track; null for an empty track or one out of range.
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex);

// The kit's own disposal: frees the entry after passing its queued successors through the
// state's disposal hook.
void spTrackEntry_dispose(spTrackEntry* entry);
