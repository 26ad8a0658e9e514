// First-responder bookkeeping and the default touch forwarding.
#include "platform/host/Responder.h"

#include "platform/host/Application.h"
#include "platform/host/Window.h"

namespace host {

// Hands the first-responder role from one object to another through the window, which holds the
// current one, and tells the application of each change. The newcomer's own checks come before the
// current responder is asked to resign, so a newcomer that refuses leaves the old one in place.
// Touches a class does not override climb nextResponder() and are dropped where the chain ends.
bool Responder::becomeFirstResponder() {
    Window* window = responderWindow();
    if (!window) return false;
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = sharedAs<Responder>();
    if (!self) return false;
    if (auto current = window->firstResponder()) {
        if (!current->resignFirstResponder()) return false;
    }
    window->setFirstResponder(self);
    Application::shared().firstResponderChanged(window);
    return true;
}

bool Responder::resignFirstResponder() {
    Window* window = responderWindow();
    // Having nothing to give up counts as success; false means only that the responder refused.
    if (!window || !isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    window->setFirstResponder(nullptr);
    Application::shared().firstResponderChanged(window);
    return true;
}

bool Responder::isFirstResponder() const {
    Window* window = responderWindow();
    return window && window->firstResponder().get() == this;
}

void Responder::touchesBegan(const TouchSet& t) {
    if (auto* next = nextResponder()) next->touchesBegan(t);
}
void Responder::touchesMoved(const TouchSet& t) {
    if (auto* next = nextResponder()) next->touchesMoved(t);
}
void Responder::touchesEnded(const TouchSet& t) {
    if (auto* next = nextResponder()) next->touchesEnded(t);
}
void Responder::touchesCancelled(const TouchSet& t) {
    if (auto* next = nextResponder()) next->touchesCancelled(t);
}

} // namespace host
