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

    host::Window* window() const { return m_window.get(); }
    GEEAGLView* eaglView() const { return m_eaglView.get(); }
    // Director frames and presented frames counted when the director was purged.
    unsigned directorFrames() const { return m_directorFrames; }
    unsigned long long presentedFrames() const { return m_presentedFrames; }

private:
    std::shared_ptr<host::Window> m_window;
    std::shared_ptr<host::ViewController> m_viewController;
    std::shared_ptr<GEEAGLView> m_eaglView;
    unsigned m_directorFrames = 0;
    unsigned long long m_presentedFrames = 0;
    bool m_launched = false;
};
