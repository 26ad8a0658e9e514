// The skeleton kit's animations: timelines posing a skeleton and keyed events. Main thread only.
#include "spine/kit/Animation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "spine/kit/Skeleton.h"
#include "spine/kit/SkeletonData.h"

// Named, so that these helpers meet no others in a unity file.
namespace spine_animation {
namespace {

// One coordinate of a cubic Bezier from (0, 0) to (1, 1) with control values p1 and p2.
float bezier(float t, float p1, float p2) {
    const float u = 1 - t;
    return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// An angle difference brought into [-180, 180], so rotations turn the short way.
float wrapDegrees(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180) degrees -= 360;
    else if (degrees < -180) degrees += 360;
    return degrees;
}

// Where time falls among the frames: the values there, eased between the two keys around it.
// False before the first key, and for a time that is no number.
bool valuesAt(const spTimeline& timeline, float time, int count, float* out) {
    const std::vector<spKeyFrame>& frames = timeline.frames;
    if (frames.empty() || !(time >= frames.front().time)) return false;
    const auto after = std::upper_bound(frames.begin(), frames.end(), time,
                                        [](float t, const spKeyFrame& frame) { return t < frame.time; });
    if (after == frames.end()) {
        std::copy(frames.back().values, frames.back().values + count, out);
        return true;
    }
    const spKeyFrame& to = *after;
    const spKeyFrame& from = *(after - 1);
    const float percent = spCurve_getPercent(&from.curve, (time - from.time) / (to.time - from.time));
    for (int i = 0; i < count; ++i) {
        const float change = timeline.type == SP_TIMELINE_ROTATE ? wrapDegrees(to.values[i] - from.values[i])
                                                                 : to.values[i] - from.values[i];
        out[i] = from.values[i] + change * percent;
    }
    return true;
}

// The last key at or before time; null before the first.
const spKeyFrame* keyAt(const spTimeline& timeline, float time) {
    const std::vector<spKeyFrame>& frames = timeline.frames;
    const auto after = std::upper_bound(frames.begin(), frames.end(), time,
                                        [](float t, const spKeyFrame& frame) { return t < frame.time; });
    return after == frames.begin() ? nullptr : &*(after - 1);
}

void applyTimeline(const spTimeline& timeline, spSkeleton* skeleton, float time, float alpha) {
    const size_t index = static_cast<size_t>(timeline.index);
    float values[4];
    switch (timeline.type) {
    case SP_TIMELINE_ROTATE: {
        if (index >= skeleton->bones.size() || !valuesAt(timeline, time, 1, values)) return;
        spBone* bone = skeleton->bones[index].get();
        bone->rotation += wrapDegrees(bone->data->rotation + values[0] - bone->rotation) * alpha;
        return;
    }
    case SP_TIMELINE_TRANSLATE: {
        if (index >= skeleton->bones.size() || !valuesAt(timeline, time, 2, values)) return;
        spBone* bone = skeleton->bones[index].get();
        bone->x += (bone->data->x + values[0] - bone->x) * alpha;
        bone->y += (bone->data->y + values[1] - bone->y) * alpha;
        return;
    }
    case SP_TIMELINE_SCALE: {
        if (index >= skeleton->bones.size() || !valuesAt(timeline, time, 2, values)) return;
        spBone* bone = skeleton->bones[index].get();
        bone->scaleX += (bone->data->scaleX * values[0] - bone->scaleX) * alpha;
        bone->scaleY += (bone->data->scaleY * values[1] - bone->scaleY) * alpha;
        return;
    }
    case SP_TIMELINE_COLOR: {
        if (index >= skeleton->slots.size() || !valuesAt(timeline, time, 4, values)) return;
        spSlot* slot = skeleton->slots[index].get();
        slot->r += (values[0] - slot->r) * alpha;
        slot->g += (values[1] - slot->g) * alpha;
        slot->b += (values[2] - slot->b) * alpha;
        slot->a += (values[3] - slot->a) * alpha;
        return;
    }
    case SP_TIMELINE_ATTACHMENT: {
        const spKeyFrame* key = keyAt(timeline, time);
        if (index >= skeleton->slots.size() || !key) return;
        skeleton->slots[index]->attachment =
            key->attachmentName.empty()
                ? nullptr
                : spSkeleton_getAttachmentForSlotIndex(skeleton, timeline.index, key->attachmentName);
        return;
    }
    case SP_TIMELINE_DRAW_ORDER: {
        const spKeyFrame* key = keyAt(timeline, time);
        if (!key) return;
        const size_t count = skeleton->slots.size();
        const bool setup = key->drawOrder.empty();
        if (!setup && key->drawOrder.size() != count) return;
        skeleton->drawOrder.resize(count);
        for (size_t place = 0; place < count; ++place) {
            const size_t slot = setup ? place : static_cast<size_t>(key->drawOrder[place]);
            if (slot >= count) return;
            skeleton->drawOrder[place] = skeleton->slots[slot].get();
        }
        return;
    }
    case SP_TIMELINE_EVENT:
        return;
    }
}

// Events keyed in (from, to].
void eventsBetween(const spTimeline& timeline, float from, float to, std::vector<spEvent>* fired) {
    for (const spKeyFrame& frame : timeline.frames) {
        if (frame.time <= from || frame.time > to || !frame.event) continue;
        spEvent event;
        event.data = frame.event;
        event.intValue = frame.intValue;
        event.floatValue = frame.floatValue;
        event.stringValue = frame.stringValue;
        fired->push_back(std::move(event));
    }
}

// Both times wrapped into one loop of the animation (lastTime stays as it is before the start).
void wrap(const spAnimation* animation, int loop, float* lastTime, float* time) {
    if (!loop || animation->duration <= 0) return;
    *time = std::fmod(*time, animation->duration);
    if (*lastTime > 0) *lastTime = std::fmod(*lastTime, animation->duration);
}

} // namespace
} // namespace spine_animation

using namespace spine_animation;

float spCurve_getPercent(const spCurve* self, float percent) {
    percent = std::min(1.0f, std::max(0.0f, percent));
    switch (self->type) {
    case SP_CURVE_LINEAR:
        return percent;
    case SP_CURVE_STEPPED:
        return 0;
    case SP_CURVE_BEZIER:
        break;
    }
    // The curve's x grows with t for control points inside the unit square: halve towards it.
    float low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const float t = (low + high) / 2;
        if (bezier(t, self->cx1, self->cx2) < percent) low = t;
        else high = t;
    }
    return bezier((low + high) / 2, self->cy1, self->cy2);
}

void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, int loop,
                       std::vector<spEvent>* firedEvents, float alpha) {
    if (!self || !skeleton) return;
    if (firedEvents) spAnimation_collectEvents(self, lastTime, time, loop, firedEvents);
    wrap(self, loop, &lastTime, &time);
    for (const spTimeline& timeline : self->timelines) applyTimeline(timeline, skeleton, time, alpha);
}

void spAnimation_collectEvents(const spAnimation* self, float lastTime, float time, int loop,
                               std::vector<spEvent>* firedEvents) {
    if (!self || !firedEvents) return;
    wrap(self, loop, &lastTime, &time);
    for (const spTimeline& timeline : self->timelines) {
        if (timeline.type != SP_TIMELINE_EVENT) continue;
        if (loop && lastTime > time) {
            // Wrapped: the rest of the loop, then the next one up to time (its key at 0 too).
            eventsBetween(timeline, lastTime, FLT_MAX, firedEvents);
            eventsBetween(timeline, -1, time, firedEvents);
        } else {
            eventsBetween(timeline, lastTime, time, firedEvents);
        }
    }
}
