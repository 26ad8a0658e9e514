// builder::GEBMemberVariableAssigner: what an application object implements to receive the named
// nodes and the custom property values of a builder document. Main thread only.
#pragma once

#include "base/Value.h"

namespace ge {
class Node;
class Ref;
}

namespace builder {

class GEBMemberVariableAssigner {
public:
    virtual ~GEBMemberVariableAssigner() = default;

    // True when the target took the node as its member of that name.
    virtual bool assignMemberVariable(ge::Ref* target, const char* memberName, ge::Node* node) = 0;
    // True when the target took the value.
    virtual bool assignCustomProperty(ge::Ref* target, const char* propertyName, ge::Value& value) = 0;
};

} // namespace builder
