// The skeleton kit's animation data: named animations made of key-framed timelines for bone
// rotation, translation and scale, slot colour and attachment, keyed events and draw order,
// as the JSON reader builds them. Main thread only.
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
