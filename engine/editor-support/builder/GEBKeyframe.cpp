// A builder timeline keyframe.
#include "builder/GEBKeyframe.h"

namespace builder {

GEBKeyframe::~GEBKeyframe() = default;

void GEBKeyframe::setObject(ge::Ref* newObject) { object = newObject; }

} // namespace builder
