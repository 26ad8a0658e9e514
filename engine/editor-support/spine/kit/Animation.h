// The skeleton kit's animation data: named animations made of key-framed timelines for bone
// rotation, translation and scale, slot colour and attachment, keyed events and draw order,
// as the JSON reader builds them, and how they pose a skeleton. Main thread only.
#pragma once

#include <string>
#include <vector>

struct spEventData;

enum spCurveType { SP_CURVE_LINEAR, SP_CURVE_STEPPED, SP_CURVE_BEZIER };

// How a key eases towards the next one (a Bezier's two control points, 0-1 in time and value).
struct spCurve {
    spCurveType type = SP_CURVE_LINEAR;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
};

enum spTimelineType {
    SP_TIMELINE_ROTATE,      // values: angle (degrees), added to the setup rotation
    SP_TIMELINE_TRANSLATE,   // values: x, y, added to the setup position (scaled like it)
    SP_TIMELINE_SCALE,       // values: x, y, multiplying the setup scale
    SP_TIMELINE_COLOR,       // values: r, g, b, a
    SP_TIMELINE_ATTACHMENT,  // attachmentName (empty: none); no easing
    SP_TIMELINE_EVENT,       // event, with its values; no easing
    SP_TIMELINE_DRAW_ORDER,  // drawOrder (empty: the setup order); no easing
};

struct spKeyFrame {
    float time = 0;
    float values[4] = {};
    spCurve curve;
    std::string attachmentName;
    const spEventData* event = nullptr;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::vector<int> drawOrder;  // slot indices in drawing order
};

struct spTimeline {
    spTimelineType type;
    int index = -1;  // the bone or slot; -1 for events and draw order
    std::vector<spKeyFrame> frames;  // by time
};

struct spAnimation {
    std::string name;
    float duration = 0;  // the latest key time
    std::vector<spTimeline> timelines;
};

struct spSkeleton;
struct spEvent;

// How far along a key's easing is at percent (0-1) of the way to the next key.
float spCurve_getPercent(const spCurve* self, float percent);

// Poses the skeleton from the animation at time: each keyed bone and slot moves from where it
// is towards the animation's value by alpha (1 sets it; below 1 mixes with the current pose).
// Attachments and draw order are set whatever the alpha. With loop, time wraps at the
// duration. When firedEvents is given, the events keyed in (lastTime, time] are appended.
void spAnimation_apply(const spAnimation* self, spSkeleton* skeleton, float lastTime, float time, int loop,
                       std::vector<spEvent>* firedEvents, float alpha);
// Appends the events keyed in (lastTime, time], each once; with loop both times wrap at the
// duration and a wrap reports the keys up to the end and then those from 0.
void spAnimation_collectEvents(const spAnimation* self, float lastTime, float time, int loop,
                               std::vector<spEvent>* firedEvents);
