// View controllers.
#include "platform/host/ViewController.h"

#include "platform/host/Screen.h"
#include "platform/host/View.h"
#include "platform/host/Window.h"

namespace host {

// Joins a controller to its root view, owned through view_, while the view points back through a
// raw controller_; setView and the destructor keep the two in step. view() loads the view on first
// use. Responders run from that view to its controller and on to the view's superview.
ViewController::~ViewController() {
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) loadView();
    if (!view_) setView(View::create(Screen::main().bounds()));
    return view_;
}

void ViewController::setView(const std::shared_ptr<View>& view) {
    if (view_ == view) return;
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
    view_ = view;
    if (view_) {
        // The previous controller is left without a view, and its next view() call loads another.
        if (view_->controller_ && view_->controller_ != this) view_->controller_->view_.reset();
        view_->controller_ = this;
    }
}

void ViewController::loadView() { setView(View::create(Screen::main().bounds())); }

Responder* ViewController::nextResponder() const {
    return view_ ? view_->superview() : nullptr;
}

Window* ViewController::responderWindow() const { return view_ ? view_->window() : nullptr; }

} // namespace host
