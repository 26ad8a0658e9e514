// Windows: key state, root view controller, first responder.
#include "platform/host/Window.h"

#include "platform/host/Application.h"
#include "platform/host/ViewController.h"

namespace host {

// Lists windows with the application, makes one of them key, and keeps a root controller's view in
// the window. A window starts hidden until makeKeyAndVisible() shows it.
std::shared_ptr<Window> Window::create(const Rect& frame) {
    auto window = std::make_shared<Window>(frame);
    Application::shared().addWindow(window);
    return window;
}

Window::Window(const Rect& frame) : View(frame) { setHidden(true); }

Window::~Window() = default;

void Window::makeKeyAndVisible() {
    auto self = sharedAs<Window>();
    if (!self) return;
    Application::shared().addWindow(self);
    setHidden(false);
    setNeedsLayout();
    Application::shared().setKeyWindow(self);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::setRootViewController(const std::shared_ptr<ViewController>& controller) {
    if (root_ == controller) return;
    // The old view is removed only if it is loaded and still a child of this window; one moved
    // elsewhere is left there.
    if (root_ && root_->isViewLoaded() && root_->view()->superview() == this)
        root_->view()->removeFromSuperview();
    root_ = controller;
    if (!root_) return;
    auto view = root_->view();
    view->setFrame(bounds());
    // Index 0 keeps subviews added earlier above the root view.
    insertSubview(view, 0);
}

} // namespace host
