// ge::EventCustom: a named event; its name is the listener ID it is routed by. The user data
// is not owned and must outlive the dispatch. Main thread only.
#pragma once

#include <string>

#include "base/Event.h"

namespace ge {

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override = default;

    void setUserData(void* data) { userData = data; }
    void* getUserData() const { return userData; }
    const std::string& getEventName() const { return eventName; }

protected:
    void* userData = nullptr;
    std::string eventName;
};

} // namespace ge
