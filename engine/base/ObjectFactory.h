// ObjectFactory: makes objects from the class names that editor files carry.
// Registration runs at static initialisation; all later use is on the main thread.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace ge {

class Ref;

class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TypeInfo {
        TypeInfo() = default;
        // Also registers the record with the factory.
        TypeInfo(const std::string& className, Instance creator);
        TypeInfo(const TypeInfo& other) = default;
        TypeInfo& operator=(const TypeInfo& other) = default;
        ~TypeInfo();

        std::string className;
        Instance creator = nullptr;
        InstanceFunc creatorFunction;
    };

    static ObjectFactory* getInstance();
    virtual ~ObjectFactory();

    // The first registration of a name wins; later ones are ignored.
    void registerType(const TypeInfo& type);
    // A new object from the name's creator (the plain one first), or null. Neither retained
    // nor autoreleased by the factory.
    Ref* createObject(const std::string& className);

private:
    ObjectFactory() = default;

    std::unordered_map<std::string, TypeInfo> typeMap;
};

} // namespace ge
