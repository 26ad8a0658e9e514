// AppController: the window, view and controller built; life-cycle events forwarded. Main thread.
#include "client/app/AppController.h"

#include "base/Director.h"
#include "base/Log.h"
#include "client/app/RootViewController.h"
#include "platform/Application.h"
#include "platform/GEEAGLView.h"
#include "platform/GLViewImpl.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Device.h"
#include "platform/host/GLContext.h"
#include "platform/host/Screen.h"
#include "platform/host/ViewController.h"
#include "platform/host/Window.h"

// Builds the host side of the client at launch and passes later life-cycle events on to the
// engine. didFinishLaunching makes the window, the GL view and its controller, gives the view to
// the director and then runs the application object. m_launched is set at the end of a launch that
// succeeded, and the handlers that touch the director check it first; the background and
// foreground handlers depend on the application object instead. willTerminate clears the flag, so
// the shutdown runs once for a launch.
void AppController::registerClass() {
    host::ClassRegistry::registerClass("AppController", [] { return std::make_shared<AppController>(); });
}

bool AppController::didFinishLaunching(host::Application& app) {
    ge::Application* application = ge::Application::getInstance();
    if (!application) {
        ge::logError("AppController: no application object");
        return false;
    }
    // The view below takes its pixel and depth formats from GLViewImpl, so the attributes and
    // surface formats must be settled before it is created.
    application->initGLContextAttrs();
    ge::GLViewImpl::chooseSurfaceFormats();

    m_window = host::Window::create(host::Screen::main().bounds());
    m_eaglView = GEEAGLView::viewWithFrame(m_window->bounds(), ge::GLViewImpl::getPixelFormat(),
                                          ge::GLViewImpl::getDepthFormat(), false, nullptr, false, 0);
    // Leaving here keeps m_launched false, so later pause, resume and terminate events do nothing.
    if (!m_eaglView) return false;
    m_eaglView->setMultipleTouchEnabled(true);

    m_viewController = std::make_shared<RootViewController>();
    m_viewController->setWantsFullScreenLayout(true);
    m_viewController->setView(m_eaglView);
    // Version 5 adds the view to the window directly; from 6 on it arrives through the root view
    // controller.
    if (host::Device::current().systemVersionNumber() < 6) {
        m_window->addSubview(m_eaglView);
    } else {
        m_window->setRootViewController(m_viewController);
    }
    m_window->makeKeyAndVisible();
    app.setStatusBarHidden(true);

    ge::GLViewImpl* glview = ge::GLViewImpl::createWithEAGLView(m_eaglView);
    ge::Director::getInstance()->setOpenGLView(glview);
    // m_launched is still false during run(), so a pause or memory warning delivered meanwhile
    // does not reach the director.
    application->run();
    m_launched = true;
    return true;
}

void AppController::willResignActive(host::Application&) {
    if (m_launched) ge::Director::getInstance()->pause();
}

void AppController::didBecomeActive(host::Application&) {
    if (m_launched) ge::Director::getInstance()->resume();
}

void AppController::didEnterBackground(host::Application&) {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationDidEnterBackground();
}

void AppController::willEnterForeground(host::Application&) {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationWillEnterForeground();
}

void AppController::didReceiveMemoryWarning(host::Application&) {
    if (m_launched) ge::Director::getInstance()->purgeCachedData();
}

void AppController::willTerminate(host::Application&) {
    if (!m_launched) return;
    m_launched = false;
    // The director goes while its view, context and backend still stand.
    ge::Director* director = ge::Director::getInstance();
    // Both counts are copied into members before end(), so the accessors can still answer once the
    // director has ended.
    m_directorFrames = director->getTotalFrames();
    if (m_eaglView && m_eaglView->context()) m_presentedFrames = m_eaglView->context()->presentedFrames();
    director->end();
    director->mainLoop();
    ge::log("plaza: %u director frames drawn, %llu presented", m_directorFrames, m_presentedFrames);
}
