// RootViewController: the orientation answers from the landscape flag. Main thread.
#include "client/app/RootViewController.h"

#include "base/Director.h"
#include "client/settings/LaunchConfig.h"
#include "platform/Application.h"
#include "platform/GEEAGLView.h"
#include "platform/GLView.h"

// Answers the host's orientation questions from one landscape flag, read afresh at each call, and
// reports the view's new size to the application after a rotation. With the flag set, both
// landscape directions are accepted and autorotation is on; without it, both portrait directions
// are accepted here, but autorotation is off.
bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (LaunchConfig::GetInstance()->IsLandscape()) {
        return orientation == host::kOrientationLandscapeRight || orientation == host::kOrientationLandscapeLeft;
    }
    return orientation == host::kOrientationPortrait || orientation == host::kOrientationPortraitUpsideDown;
}

unsigned RootViewController::supportedInterfaceOrientations() {
    if (LaunchConfig::GetInstance()->IsLandscape()) {
        return host::kOrientationMaskLandscapeLeft | host::kOrientationMaskLandscapeRight;
    }
    // Upside down only, as the shipped client answers.
    return host::kOrientationMaskPortraitUpsideDown;
}

bool RootViewController::shouldAutorotate() { return LaunchConfig::GetInstance()->IsLandscape(); }

// The base class handles the event first. The size goes on to the application only when the
// director has a GL view and the loaded view is a GEEAGLView.
void RootViewController::didRotateFromInterfaceOrientation(int from) {
    ViewController::didRotateFromInterfaceOrientation(from);
    if (!ge::Director::getInstance()->getOpenGLView()) return;
    auto* view = dynamic_cast<GEEAGLView*>(viewIfLoaded());
    ge::Application* application = ge::Application::getInstance();
    if (view && application) {
        application->applicationScreenSizeChanged(static_cast<int>(view->getWidth()),
                                                  static_cast<int>(view->getHeight()));
    }
}
