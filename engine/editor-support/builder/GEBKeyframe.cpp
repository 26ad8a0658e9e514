// A builder timeline keyframe.
#include "builder/GEBKeyframe.h"

namespace builder {

GEBKeyframe::~GEBKeyframe() {
    ge::safeRelease(object);
}

void GEBKeyframe::setObject(ge::Ref* newObject) {
    ge::safeAssign(object, newObject);
}

} // namespace builder
