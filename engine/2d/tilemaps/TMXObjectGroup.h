// ge::TMXObjectGroup: one object group of a tile map as read from its document: a name, an
// offset in pixels, properties and the objects (one value map each). Main thread only.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Vec2.h"

namespace ge {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;
    ~TMXObjectGroup() override = default;

    const std::string& getGroupName() const { return groupName; }
    void setGroupName(const std::string& name) { groupName = name; }
    const Vec2& getPositionOffset() const { return positionOffset; }
    void setPositionOffset(const Vec2& offset) { positionOffset = offset; }
    ValueMap& getProperties() { return properties; }
    const ValueMap& getProperties() const { return properties; }
    void setProperties(const ValueMap& map) { properties = map; }
    ValueVector& getObjects() { return objects; }
    const ValueVector& getObjects() const { return objects; }
    void setObjects(const ValueVector& list) { objects = list; }

    // A copy of the property, or a null Value when it is absent.
    Value getProperty(const std::string& name) const;
    // A copy of the first object whose "name", read as text, equals name; empty when none does.
    ValueMap getObject(const std::string& name) const;

private:
    std::string groupName;
    Vec2 positionOffset;
    ValueMap properties;
    ValueVector objects;  // each a Value holding a ValueMap
};

} // namespace ge
