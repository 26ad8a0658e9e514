// host::RootViewLookup: the view the device services, the share sheet and the ads put their
// own views under. Main thread.
#pragma once

#include <string>

namespace host {

class View;
class ViewController;
class Window;

struct RootViewResult {
    View* view = nullptr;
    std::string error;  // "Could not find a root view." when view is null
};

struct RootViewControllerResult {
    ViewController* controller = nullptr;
    std::string error;  // "Could not find a root view controller." when controller is null
};

class RootViewLookup {
public:
    // The key window, or the first window at the normal level when the key window is not there.
    static Window* window();
    // That window's first subview when its next responder is a view controller, else the root
    // view controller's view.
    static RootViewResult rootView();
    static RootViewControllerResult rootViewController();
};

} // namespace host
