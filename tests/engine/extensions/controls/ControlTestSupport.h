// Test helper for the extension controls: a target that records every control event it hears.
#pragma once

#include <string>
#include <vector>

#include "extensions/controls/Control.h"

namespace getest {

class ControlEventLog : public ge::Ref {
public:
    void heard(ge::Ref*, ge::extension::ControlEventType event) { events.push_back(static_cast<int>(event)); }
    // Registers for all nine events of the control.
    void listenTo(ge::extension::Control* control) {
        control->addTargetWithActionForControlEvents(this, GE_CONTROL_SELECTOR(ControlEventLog::heard),
                                                     static_cast<ge::extension::ControlEventType>(0x1FF));
    }
    int count(ge::extension::ControlEventType event) const {
        int n = 0;
        for (int e : events) n += e == static_cast<int>(event);
        return n;
    }
    std::vector<int> events;
};

} // namespace getest
