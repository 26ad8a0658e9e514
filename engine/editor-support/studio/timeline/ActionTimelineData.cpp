// studio::timeline::ActionTimelineData: the action tag a reader gives each node.
#include "studio/timeline/ActionTimelineData.h"

#include <new>

#include "base/Create.h"

namespace studio {
namespace timeline {

ActionTimelineData* ActionTimelineData::create(int actionTag) {
    return ge::createAutoreleased(new (std::nothrow) ActionTimelineData(),
                                  [actionTag](ActionTimelineData* d) { return d->init(actionTag); });
}

bool ActionTimelineData::init(int actionTag) {
    this->actionTag = actionTag;
    return true;
}

} // namespace timeline
} // namespace studio
