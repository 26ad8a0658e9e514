// host::Object: base of the host layer's run-time classes: a class name with isKindOf (the
// device code tests views by class name) and respondsTo over the class registry. Main thread.
#pragma once

#include <memory>
#include <string>

namespace host {

// Declares the run-time class name of a host class; put it first in the class body.
#define HOST_DECLARE_CLASS(Name, Base)                                                   \
public:                                                                                  \
    static const char* staticClassName() { return #Name; }                               \
    const char* className() const override { return #Name; }                             \
    bool isKindOf(const std::string& name) const override {                              \
        return name == #Name || Base::isKindOf(name);                                    \
    }                                                                                    \
                                                                                         \
private:

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    static const char* staticClassName() { return "Object"; }
    virtual const char* className() const { return "Object"; }
    virtual bool isKindOf(const std::string& name) const { return name == "Object"; }
    // Whether the class (as registered) answers the selector, for example "setDebugMode:".
    virtual bool respondsTo(const std::string& selector) const;

    // This object as a T owned by its shared_ptr; null for an object not made with one.
    template <class T>
    std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }
};

} // namespace host
