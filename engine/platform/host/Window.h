// host::Window: a view at the top of a hierarchy, with a level, a key state, a root view
// controller and the window's one first responder. Main thread.
#pragma once

#include <memory>

#include "platform/host/View.h"

namespace host {

constexpr double kWindowLevelNormal = 0.0;
constexpr double kWindowLevelStatusBar = 1000.0;
constexpr double kWindowLevelAlert = 2000.0;

class Window : public View {
    HOST_DECLARE_CLASS(Window, View)
public:
    // A new hidden window, listed in the application's windows.
    static std::shared_ptr<Window> create(const Rect& frame);
    explicit Window(const Rect& frame);
    ~Window() override;

    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }
    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Its view fills the window as the window's first subview.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);
    ViewController* rootViewController() const { return root_.get(); }

    std::shared_ptr<Responder> firstResponder() const { return firstResponder_.lock(); }
    void setFirstResponder(const std::shared_ptr<Responder>& responder) { firstResponder_ = responder; }

    Responder* nextResponder() const override { return nullptr; }

private:
    double level_ = kWindowLevelNormal;
    std::shared_ptr<ViewController> root_;
    std::weak_ptr<Responder> firstResponder_;
};

} // namespace host
