// Root-view lookup over the application's windows.
#include "platform/host/RootViewLookup.h"

#include "platform/host/Application.h"
#include "platform/host/ViewController.h"
#include "platform/host/Window.h"

namespace host {

// Picks a normal-level window, then finds the view or controller at its root. A key window at
// another level is passed over for the first normal one in the application's list. Both root
// lookups try the controller behind the window's first subview before the window's own root
// controller, and the pointers they return carry no ownership.
Window* RootViewLookup::window() {
    Application& app = Application::shared();
    Window* window = app.keyWindow();
    if (window && window->windowLevel() == kWindowLevelNormal) return window;
    for (auto& w : app.windows())
        if (w->windowLevel() == kWindowLevelNormal) return w.get();
    return nullptr;
}

RootViewResult RootViewLookup::rootView() {
    RootViewResult result;
    if (Window* window = RootViewLookup::window()) {
        const auto& subviews = window->subviews();
        // dynamic_cast gives null for a null next responder too, so a plain first subview falls
        // through to the root controller.
        if (!subviews.empty() && dynamic_cast<ViewController*>(subviews.front()->nextResponder())) {
            result.view = subviews.front().get();
            return result;
        }
        if (ViewController* root = window->rootViewController()) {
            result.view = root->view().get();
            return result;
        }
    }
    result.error = "Could not find a root view.";
    return result;
}

RootViewControllerResult RootViewLookup::rootViewController() {
    RootViewControllerResult result;
    if (Window* window = RootViewLookup::window()) {
        const auto& subviews = window->subviews();
        if (!subviews.empty())
            if (auto* c = dynamic_cast<ViewController*>(subviews.front()->nextResponder())) {
                result.controller = c;
                return result;
            }
        // The assignment is the test: a null root controller leaves the result empty and goes on
        // to the error.
        if ((result.controller = window->rootViewController())) return result;
    }
    result.error = "Could not find a root view controller.";
    return result;
}

} // namespace host
