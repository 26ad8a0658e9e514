// ge::LuaEventListenerCustom and ge::LuaEventListenerAcceleration: listeners whose one
// callback hands its event to the Lua handler registered on the listener itself (handler
// types 37 and 36). A clone is a listener of the same kind with its own copy of the handler:
// the plain clone's callback would still name the source. Main thread only.
#pragma once

#include <string>

#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"

namespace ge {

class LuaEventListenerCustom : public EventListenerCustom {
public:
    // Hears the custom events of that name; autoreleased, null when initialisation fails.
    static EventListenerCustom* create(const std::string& eventName);
    EventListenerCustom* clone() override;

private:
    LuaEventListenerCustom() = default;
};

class LuaEventListenerAcceleration : public EventListenerAcceleration {
public:
    // Autoreleased, null when initialisation fails.
    static EventListenerAcceleration* create();
    EventListenerAcceleration* clone() override;

private:
    LuaEventListenerAcceleration() = default;
};

} // namespace ge
