// studio::timeline::ActionTimelineData: the user object the studio readers give every node they
// build, carrying the action tag through which a timeline action finds the node. Main thread.
#pragma once

#include "base/Ref.h"

namespace studio {
namespace timeline {

class ActionTimelineData : public ge::Ref {
public:
    static ActionTimelineData* create(int actionTag);

    ~ActionTimelineData() override = default;

    virtual void setActionTag(int actionTag) { this->actionTag = actionTag; }
    virtual int getActionTag() const { return actionTag; }
    virtual bool init(int actionTag);

protected:
    ActionTimelineData() = default;

    int actionTag = 0;
};

} // namespace timeline
} // namespace studio
