// AppController. Main thread.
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

void AppController::registerClass() {
    host::ClassRegistry::registerClass("AppController", [] { return std::make_shared<AppController>(); });
}

bool AppController::didFinishLaunching(host::Application& app) {
    ge::Application* application = ge::Application::getInstance();
    if (!application) {
        ge::log("AppController: no application object");
        return false;
    }
    application->initGLContextAttrs();
    ge::GLViewImpl::chooseSurfaceFormats();

    window_ = host::Window::create(host::Screen::main().bounds());
    eaglView_ = GEEAGLView::viewWithFrame(window_->bounds(), ge::GLViewImpl::getPixelFormat(),
                                          ge::GLViewImpl::getDepthFormat(), false, nullptr, false, 0);
    if (!eaglView_) return false;
    eaglView_->setMultipleTouchEnabled(true);

    viewController_ = std::make_shared<RootViewController>();
    viewController_->setWantsFullScreenLayout(true);
    viewController_->setView(eaglView_);
    if (host::Device::current().systemVersionNumber() < 6) {
        window_->addSubview(eaglView_);
    } else {
        window_->setRootViewController(viewController_);
    }
    window_->makeKeyAndVisible();
    app.setStatusBarHidden(true);

    ge::GLViewImpl* glview = ge::GLViewImpl::createWithEAGLView(eaglView_);
    ge::Director::getInstance()->setOpenGLView(glview);
    application->run();
    launched_ = true;
    return true;
}

void AppController::willResignActive(host::Application&) {
    if (launched_) ge::Director::getInstance()->pause();
}

void AppController::didBecomeActive(host::Application&) {
    if (launched_) ge::Director::getInstance()->resume();
}

void AppController::didEnterBackground(host::Application&) {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationDidEnterBackground();
}

void AppController::willEnterForeground(host::Application&) {
    if (ge::Application* application = ge::Application::getInstance()) application->applicationWillEnterForeground();
}

void AppController::didReceiveMemoryWarning(host::Application&) {
    if (launched_) ge::Director::getInstance()->purgeCachedData();
}

void AppController::willTerminate(host::Application&) {
    if (!launched_) return;
    launched_ = false;
    // The director goes while its view, context and backend still stand.
    ge::Director* director = ge::Director::getInstance();
    directorFrames_ = director->getTotalFrames();
    if (eaglView_ && eaglView_->context()) presentedFrames_ = eaglView_->context()->presentedFrames();
    director->end();
    director->mainLoop();
    ge::log("plaza: %u director frames drawn, %llu presented", directorFrames_, presentedFrames_);
}
