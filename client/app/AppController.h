// AppController: the host application's delegate: builds the window, the device GL view and
// its controller, hands the view to the director, runs the application object and forwards the
// life-cycle events to the engine. Main thread.
#pragma once

#include <memory>

#include "platform/host/Application.h"

class GEEAGLView;

namespace host {
class ViewController;
class Window;
} // namespace host

class AppController : public host::ApplicationDelegate {
    HOST_DECLARE_CLASS(AppController, ApplicationDelegate)
public:
    // Registers the class under "AppController" (the process entry names it).
    static void registerClass();

    bool didFinishLaunching(host::Application& app) override;
    void willResignActive(host::Application& app) override;
    void didBecomeActive(host::Application& app) override;
    void didEnterBackground(host::Application& app) override;
    void willEnterForeground(host::Application& app) override;
    void didReceiveMemoryWarning(host::Application& app) override;
    void willTerminate(host::Application& app) override;

    host::Window* window() const { return window_.get(); }
    GEEAGLView* eaglView() const { return eaglView_.get(); }
    // Director frames and presented frames counted when the director was purged.
    unsigned directorFrames() const { return directorFrames_; }
    unsigned long long presentedFrames() const { return presentedFrames_; }

private:
    std::shared_ptr<host::Window> window_;
    std::shared_ptr<host::ViewController> viewController_;
    std::shared_ptr<GEEAGLView> eaglView_;
    unsigned directorFrames_ = 0;
    unsigned long long presentedFrames_ = 0;
    bool launched_ = false;
};
