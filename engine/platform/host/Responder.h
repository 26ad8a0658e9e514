// host::Responder: the first-responder protocol (one first responder per window) and the
// touch messages, which go up the responder chain unless a class handles them. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/Geometry.h"
#include "platform/host/Object.h"

namespace host {

class Touch;
class Window;
using TouchSet = std::vector<std::shared_ptr<Touch>>;  // in insertion order

class Responder : public Object {
    HOST_DECLARE_CLASS(Responder, Object)
public:
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() { return false; }
    // Asks the current first responder of the window to resign first; false when this object
    // is in no window, refuses, or the current one will not resign.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    virtual void touchesBegan(const TouchSet& touches);
    virtual void touchesMoved(const TouchSet& touches);
    virtual void touchesEnded(const TouchSet& touches);
    virtual void touchesCancelled(const TouchSet& touches);

    // A key (KeyInjector's codes, the UTF-8 it types) offered to the key window's first
    // responder before the application's key handler; true keeps it from the handler.
    virtual bool handleKey(int /*keyCode*/, bool /*pressed*/, const std::string& /*text*/) { return false; }
    // The mouse wheel at a point of the key window, in notches (dy > 0 towards the user: the
    // content moves up; dx > 0 to the right); unhandled, it goes up the responder chain.
    virtual bool scrollWheel(const Point& inWindow, double dx, double dy) {
        Responder* next = nextResponder();
        return next && next->scrollWheel(inWindow, dx, dy);
    }

    // The window whose first responder this object can be.
    virtual Window* responderWindow() const { return nullptr; }
};

} // namespace host
