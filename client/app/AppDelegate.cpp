// AppDelegate. Main thread.
#include "client/app/AppDelegate.h"

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/GLViewImpl.h"

void AppDelegate::initGLContextAttrs() {
    ge::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    ge::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* glview = director->getOpenGLView();
    if (!glview) {
        glview = ge::GLViewImpl::create("游戏广场");
        if (!glview) return false;
        director->setOpenGLView(glview);
    }
    glview->setDesignResolutionSize(960, 640, static_cast<int>(ge::ResolutionPolicy::EXACT_FIT));
    // The options screen takes this place once the client's screens exist.
    director->runWithScene(ge::Scene::create());
    ++scenesStarted_;
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    ge::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    ge::Director::getInstance()->startAnimation();
}
