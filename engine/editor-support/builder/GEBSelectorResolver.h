// builder::GEBSelectorResolver: what an application object implements so that a builder
// document's menu items, controls and timeline callbacks find its member functions by name.
// Main thread only.
#pragma once

#include "base/Ref.h"
#include "extensions/controls/Invocation.h"

namespace ge {
class Node;
}

namespace builder {

using SEL_MenuHandler = void (ge::Ref::*)(ge::Ref* sender);
using SEL_CallFuncN = void (ge::Ref::*)(ge::Node* node);

class GEBSelectorResolver {
public:
    virtual ~GEBSelectorResolver() = default;

    // Each gives the member of target named selectorName, or null when there is none.
    virtual SEL_MenuHandler resolveMenuItemSelector(ge::Ref* target, const char* selectorName) = 0;
    virtual SEL_CallFuncN resolveCallFuncSelector(ge::Ref* target, const char* selectorName) = 0;
    virtual ge::extension::ControlHandler resolveControlSelector(ge::Ref* target, const char* selectorName) = 0;
};

} // namespace builder

// Turns a member of any Ref subclass into the resolver's member types.
#define GEB_MENU_SELECTOR(_SELECTOR) static_cast<builder::SEL_MenuHandler>(&_SELECTOR)
#define GEB_CALLFUNCN_SELECTOR(_SELECTOR) static_cast<builder::SEL_CallFuncN>(&_SELECTOR)
