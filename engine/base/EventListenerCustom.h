// ge::EventListenerCustom: hears the custom events of one name; base of every subsystem's own
// listener. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/EventListener.h"

namespace ge {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

protected:
    EventListenerCustom() = default;
    bool init(const ListenerID& eventName, const std::function<void(EventCustom*)>& callback);

    std::function<void(EventCustom*)> onCustomEvent;
};

} // namespace ge
