// The skeleton kit's animation state. Main thread only. Every operation that reports first
// finishes its own changes, queueing what it reports, then delivers the queue; a listener may
// call back into the state, whose reports join the same queue. Entries let go of stay allocated
// until the queue is empty, so no report refers to a freed entry.
#include "spine/kit/AnimationState.h"

#include <climits>
#include <cmath>

#include "base/Log.h"
#include "spine/kit/Animation.h"
#include "spine/kit/AnimationStateData.h"

// Named, so that these helpers meet no others in a unity file.
namespace spine_animation_state {
namespace {

void notify(spAnimationState* self, spTrackEntry* entry, int trackIndex, spEventType type, const spEvent* event = nullptr,
            int loopCount = 0) {
    spAnimationState::Notification notification{entry, trackIndex, type, spEvent(), event != nullptr, loopCount};
    if (event) notification.event = *event;
    self->pending.push_back(std::move(notification));
}

void retire(spAnimationState* self, spTrackEntry* entry) {
    if (entry) self->retired.push_back(entry);
}

void deliver(spAnimationState* self) {
    if (self->delivering) return;  // the delivery under way takes the new ones too
    self->delivering = true;
    while (!self->pending.empty()) {
        spAnimationState::Notification notification = std::move(self->pending.front());
        self->pending.pop_front();
        spEvent* event = notification.hasEvent ? &notification.event : nullptr;
        spTrackEntry* entry = notification.entry;
        if (entry->listener)
            entry->listener(self, entry, notification.trackIndex, notification.type, event, notification.loopCount);
        if (self->listener) self->listener(self, notification.trackIndex, notification.type, event, notification.loopCount);
    }
    self->delivering = false;
    std::vector<spTrackEntry*> retired;
    retired.swap(self->retired);
    for (spTrackEntry* entry : retired) self->disposeTrackEntry(entry);
}

bool validTrack(int trackIndex) {
    if (trackIndex >= 0 && trackIndex < SP_MAX_TRACKS) return true;
    ge::logWarning("Spine: track index out of range: %d", trackIndex);
    return false;
}

spTrackEntry* expandToIndex(spAnimationState* self, int trackIndex) {
    if (static_cast<size_t>(trackIndex) >= self->tracks.size()) self->tracks.resize(static_cast<size_t>(trackIndex) + 1);
    return self->tracks[static_cast<size_t>(trackIndex)];
}

spTrackEntry* createEntry(spAnimationState* self, const spAnimation* animation, int loop) {
    auto* entry = new spTrackEntry();
    entry->state = self;
    entry->animation = animation;
    entry->loop = loop;
    entry->endTime = animation->duration;
    return entry;
}

// The entry becomes the track's current one: end for the one it replaces, which it crossfades
// from when the pair has a mix duration, then start for it.
void setCurrent(spAnimationState* self, int trackIndex, spTrackEntry* entry) {
    spTrackEntry* current = self->tracks[static_cast<size_t>(trackIndex)];
    if (current) {
        spTrackEntry* previous = current->previous;
        current->previous = nullptr;
        notify(self, current, trackIndex, SP_ANIMATION_END);
        entry->mixDuration = spAnimationStateData_getMix(self->data, current->animation, entry->animation);
        if (entry->mixDuration > 0) {
            entry->mixTime = 0;
            // Replaced in the middle of its own crossfade: fade from whichever of the two shows more.
            if (previous && current->mixTime < current->mixDuration / 2) {
                entry->previous = previous;
                retire(self, current);
            } else {
                entry->previous = current;
                retire(self, previous);
            }
        } else {
            retire(self, current);
            retire(self, previous);
        }
    }
    self->tracks[static_cast<size_t>(trackIndex)] = entry;
    notify(self, entry, trackIndex, SP_ANIMATION_START);
}

void clearTrack(spAnimationState* self, size_t trackIndex) {
    spTrackEntry* current = self->tracks[trackIndex];
    if (!current) return;
    notify(self, current, static_cast<int>(trackIndex), SP_ANIMATION_END);
    self->tracks[trackIndex] = nullptr;
    retire(self, current->previous);
    current->previous = nullptr;
    retire(self, current);  // with its queue
}

// Whole loops played by time (0 before the start), saturating rather than overflowing.
int loopsAt(float time, float duration) {
    if (!(time > 0)) return 0;
    const double loops = std::floor(static_cast<double>(time) / duration);
    return loops < INT_MAX ? static_cast<int>(loops) : INT_MAX;
}

void updateTrack(spAnimationState* self, size_t trackIndex, float delta) {
    spTrackEntry* current = self->tracks[trackIndex];
    const int index = static_cast<int>(trackIndex);
    // A finished entry with nothing after it leaves one update after it reached its end, so its
    // last pose has been applied.
    if (!current->loop && !current->next && current->lastTime >= current->endTime) {
        clearTrack(self, trackIndex);
        return;
    }
    current->time += delta * current->timeScale;
    if (spTrackEntry* previous = current->previous) {
        previous->time += delta * previous->timeScale;
        current->mixTime += delta;
        if (current->mixTime >= current->mixDuration) {
            current->previous = nullptr;
            retire(self, previous);
        }
    }

    const float lastTime = current->lastTime, time = current->time, endTime = current->endTime;
    std::vector<spEvent> events;
    spAnimation_collectEvents(current->animation, lastTime, time, current->loop, &events);
    for (const spEvent& event : events) notify(self, current, index, SP_ANIMATION_EVENT, &event);
    if (current->loop) {
        if (endTime > 0 && loopsAt(time, endTime) > loopsAt(lastTime, endTime))
            notify(self, current, index, SP_ANIMATION_COMPLETE, nullptr, loopsAt(time, endTime));
    } else if (lastTime < endTime && time >= endTime) {
        notify(self, current, index, SP_ANIMATION_COMPLETE, nullptr, 1);
    }
    current->lastTime = time;

    spTrackEntry* next = current->next;
    if (next && time - next->delay >= 0) {
        current->next = nullptr;
        next->time = time - next->delay;  // what it has played already
        setCurrent(self, index, next);
    }
}

} // namespace
} // namespace spine_animation_state

using namespace spine_animation_state;

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
    auto* self = new spAnimationState();
    self->data = data;
    self->disposeTrackEntry = spTrackEntry_dispose;
    return self;
}

void spAnimationState_dispose(spAnimationState* self) {
    if (!self) return;
    for (spTrackEntry* current : self->tracks) {
        if (!current) continue;
        if (current->previous) self->disposeTrackEntry(current->previous);
        current->previous = nullptr;
        self->disposeTrackEntry(current);
    }
    for (spTrackEntry* entry : self->retired) self->disposeTrackEntry(entry);
    delete self;
}

void spTrackEntry_dispose(spTrackEntry* entry) {
    if (!entry) return;
    if (entry->next) entry->state->disposeTrackEntry(entry->next);
    delete entry;
}

void spAnimationState_update(spAnimationState* self, float seconds) {
    const float delta = seconds * self->timeScale;
    // No time that is not finite reaches the tracks.
    if (!std::isfinite(delta)) {
        ge::logWarning("Spine: animation state update of %f s ignored", static_cast<double>(delta));
        return;
    }
    for (size_t i = 0; i < self->tracks.size(); ++i) {
        if (self->tracks[i]) updateTrack(self, i, delta);
    }
    deliver(self);
}

void spAnimationState_apply(spAnimationState* self, spSkeleton* skeleton) {
    for (const spTrackEntry* current : self->tracks) {
        if (!current) continue;
        float alpha = 1;
        if (const spTrackEntry* previous = current->previous) {
            spAnimation_apply(previous->animation, skeleton, previous->lastTime, previous->time, previous->loop,
                              nullptr, 1);
            alpha = current->mixDuration > 0 ? std::fmin(1.0f, current->mixTime / current->mixDuration) : 1.0f;
        }
        spAnimation_apply(current->animation, skeleton, current->lastTime, current->time, current->loop, nullptr,
                          alpha);
    }
}

spTrackEntry* spAnimationState_setAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation,
                                            int loop) {
    if (!animation || !validTrack(trackIndex)) return nullptr;
    if (spTrackEntry* current = expandToIndex(self, trackIndex)) {
        retire(self, current->next);  // the queue goes with what it followed
        current->next = nullptr;
    }
    spTrackEntry* entry = createEntry(self, animation, loop);
    setCurrent(self, trackIndex, entry);
    deliver(self);
    return entry;
}

spTrackEntry* spAnimationState_addAnimation(spAnimationState* self, int trackIndex, const spAnimation* animation,
                                            int loop, float delay) {
    if (!animation || !validTrack(trackIndex)) return nullptr;
    spTrackEntry* last = expandToIndex(self, trackIndex);
    while (last && last->next) last = last->next;
    spTrackEntry* entry = createEntry(self, animation, loop);
    if (!last) {
        setCurrent(self, trackIndex, entry);
        deliver(self);
        return entry;
    }
    if (delay <= 0) delay += last->endTime - spAnimationStateData_getMix(self->data, last->animation, animation);
    entry->delay = delay;
    last->next = entry;
    return entry;
}

void spAnimationState_clearTrack(spAnimationState* self, int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return;
    clearTrack(self, static_cast<size_t>(trackIndex));
    deliver(self);
}

void spAnimationState_clearTracks(spAnimationState* self) {
    for (size_t i = 0; i < self->tracks.size(); ++i) clearTrack(self, i);
    self->tracks.clear();
    deliver(self);
}

spTrackEntry* spAnimationState_getCurrent(const spAnimationState* self, int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= self->tracks.size()) return nullptr;
    return self->tracks[static_cast<size_t>(trackIndex)];
}
