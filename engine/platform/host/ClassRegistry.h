// host::ClassRegistry: the static table of classes that may be made by name (the plugin loader,
// the application delegate, the display link) and of the class methods scripts may call by
// name. Nothing is ever loaded from a file or a symbol named by data: a class or class method
// is either registered here by the program or it does not exist. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/host/BridgeValue.h"
#include "platform/host/Object.h"

namespace host {

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Object>()>;
    // A class method: the argument is null for a method without one ("name"), else the one
    // dictionary of a method "name:". It may throw to report a failure.
    using ClassMethod = std::function<BridgeResult(const BridgeValue* argument)>;

    // Registers (or replaces) a class; selectors are the optional methods its objects answer.
    static void registerClass(const std::string& name, Factory factory,
                              std::set<std::string> selectors = {});
    static void unregisterClass(const std::string& name);
    // The factory of the class, or an empty function when no such class is registered.
    static Factory lookUp(const std::string& name);
    // A new object of the class, or null (with the log line "cannot load class") when unknown.
    static std::shared_ptr<Object> create(const std::string& name);
    static bool respondsTo(const std::string& className, const std::string& selector);

    static bool hasClass(const std::string& name);
    // Registers (or replaces) a class method; registers the class, without a factory, when it
    // is not registered yet.
    static void registerClassMethod(const std::string& className, const std::string& selector,
                                    ClassMethod method);
    // The method, or an empty function when the class has no class method of that selector.
    static ClassMethod lookUpClassMethod(const std::string& className, const std::string& selector);
};

} // namespace host
