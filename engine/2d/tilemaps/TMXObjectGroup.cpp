// ge::TMXObjectGroup: an object group's objects and properties found by name. Main thread only.
#include "2d/tilemaps/TMXObjectGroup.h"

namespace ge {

Value TMXObjectGroup::getProperty(const std::string& name) const {
    auto it = properties.find(name);
    return it != properties.end() ? it->second : Value();
}

ValueMap TMXObjectGroup::getObject(const std::string& name) const {
    for (const Value& object : objects) {
        if (object.getType() != Value::Type::MAP) continue;
        const ValueMap& map = object.asValueMap();
        auto it = map.find("name");
        if (it != map.end() && it->second.asString() == name) return map;
    }
    return ValueMap();
}

} // namespace ge
