// The static class table; the host's own classes are registered on first use.
#include "platform/host/ClassRegistry.h"

#include <map>

#include "base/Log.h"
#include "platform/host/DisplayLink.h"

namespace host {

namespace {

// Maps class names to factories, optional selectors and class methods, and makes objects by name.
// create() finds the factory, runs it and records the selectors under the object's own class name,
// so respondsTo() can answer for either name. Lookups hand out copies of the stored functions, and
// an unknown name gives an empty one.
struct RegistryEntry {
    ClassRegistry::Factory factory;
    std::set<std::string> selectors;
    std::map<std::string, ClassRegistry::ClassMethod> classMethods;
};

// Selectors by the run-time class name of the objects made (a registered name may differ).
std::map<std::string, std::set<std::string>>& selectorsByClass() {
    static std::map<std::string, std::set<std::string>> table;
    return table;
}

std::map<std::string, RegistryEntry>& registryTable() {
    // The initializer runs on the first access, whichever function makes it, so the display link
    // is present before any lookup or registration.
    static std::map<std::string, RegistryEntry> table = [] {
        std::map<std::string, RegistryEntry> t;
        t["CADisplayLink"] = {[] { return std::shared_ptr<Object>(DisplayLink::create(nullptr)); },
                              {"setFrameInterval:", "addToRunLoop:forMode:", "invalidate"},
                              {}};
        return t;
    }();
    return table;
}

} // namespace

void ClassRegistry::registerClass(const std::string& name, Factory factory,
                                  std::set<std::string> selectors) {
    // An existing entry is reused, so class methods registered earlier under this name survive a
    // new factory.
    RegistryEntry& entry = registryTable()[name];
    entry.factory = std::move(factory);
    entry.selectors = std::move(selectors);
}

// The class methods go with the entry. Selectors recorded for objects already made stay, so
// respondsTo() can still answer for their run-time class name.
void ClassRegistry::unregisterClass(const std::string& name) { registryTable().erase(name); }

ClassRegistry::Factory ClassRegistry::lookUp(const std::string& name) {
    auto it = registryTable().find(name);
    if (it == registryTable().end()) return {};
    // Empty as well for a class known only through registerClassMethod, which create() then
    // reports like an unknown name.
    return it->second.factory;
}

std::shared_ptr<Object> ClassRegistry::create(const std::string& name) {
    Factory factory = lookUp(name);
    if (!factory) {
        ge::logWarning("cannot load class %s (is the plugin class registered in the plugin registry?)",
                name.c_str());
        return nullptr;
    }
    std::shared_ptr<Object> object = factory();
    // If a class registered as "A" makes objects whose className() is "B", the selectors of "A"
    // are stored under "B". A later creation yielding the same run-time name replaces them.
    if (object) selectorsByClass()[object->className()] = registryTable()[name].selectors;
    return object;
}

bool ClassRegistry::respondsTo(const std::string& className, const std::string& selector) {
    auto it = registryTable().find(className);
    // The registered name is tried first; a miss there still falls through to the run-time names
    // recorded by create().
    if (it != registryTable().end() && it->second.selectors.count(selector) > 0) return true;
    auto made = selectorsByClass().find(className);
    return made != selectorsByClass().end() && made->second.count(selector) > 0;
}

bool ClassRegistry::hasClass(const std::string& name) { return registryTable().count(name) > 0; }

void ClassRegistry::registerClassMethod(const std::string& className, const std::string& selector,
                                        ClassMethod method) {
    registryTable()[className].classMethods[selector] = std::move(method);
}

ClassRegistry::ClassMethod ClassRegistry::lookUpClassMethod(const std::string& className,
                                                            const std::string& selector) {
    auto it = registryTable().find(className);
    if (it == registryTable().end()) return {};
    auto method = it->second.classMethods.find(selector);
    return method == it->second.classMethods.end() ? ClassMethod() : method->second;
}

} // namespace host
