// ObjectFactory: class name to creator. Static initialisation, then main thread only.
#include "base/ObjectFactory.h"

namespace ge {

ObjectFactory::TypeInfo::TypeInfo(const std::string& name, Instance ctor) : className(name), creator(ctor) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeInfo::~TypeInfo() {
    className.clear();
    creator = nullptr;
}

ObjectFactory* ObjectFactory::getInstance() {
    // Lives until the process ends; records registered at static initialisation reach it first.
    static ObjectFactory* instance = new ObjectFactory();
    return instance;
}

ObjectFactory::~ObjectFactory() = default;

void ObjectFactory::registerType(const TypeInfo& type) {
    typeMap.emplace(type.className, type);
}

Ref* ObjectFactory::createObject(const std::string& className) {
    // Looked up without inserting: an empty entry left by a miss would block a later
    // registration of that name.
    auto it = typeMap.find(className);
    if (it == typeMap.end()) return nullptr;
    const TypeInfo& info = it->second;
    if (info.creator) return info.creator();
    if (info.creatorFunction) {
        // A copy, so the creator may register further names while it runs.
        InstanceFunc fn = info.creatorFunction;
        return fn();
    }
    return nullptr;
}

} // namespace ge
