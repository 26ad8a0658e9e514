// host::ViewController: owns a root view and answers the orientation questions; its hooks are
// for the client's controller to override. Main thread.
#pragma once

#include <memory>

#include "platform/host/Responder.h"

namespace host {

class View;

// Orientation numbers and masks as the device reports them.
enum InterfaceOrientation {
    kOrientationPortrait = 1,
    kOrientationPortraitUpsideDown = 2,
    kOrientationLandscapeRight = 3,
    kOrientationLandscapeLeft = 4,
};
constexpr unsigned kOrientationMaskPortrait = 1u << 1;
constexpr unsigned kOrientationMaskPortraitUpsideDown = 1u << 2;
constexpr unsigned kOrientationMaskLandscapeLeft = 1u << 4;
constexpr unsigned kOrientationMaskLandscapeRight = 1u << 3;

class ViewController : public Responder {
    HOST_DECLARE_CLASS(ViewController, Responder)
public:
    ViewController() = default;
    ~ViewController() override;

    // The root view; made by loadView on first use.
    std::shared_ptr<View> view();
    View* viewIfLoaded() const { return view_.get(); }
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(const std::shared_ptr<View>& view);

    bool wantsFullScreenLayout() const { return fullScreen_; }
    void setWantsFullScreenLayout(bool on) { fullScreen_ = on; }

    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) {
        return orientation == kOrientationPortrait;
    }
    virtual unsigned supportedInterfaceOrientations() { return kOrientationMaskPortrait; }
    virtual bool shouldAutorotate() { return true; }
    virtual bool prefersStatusBarHidden() { return false; }
    virtual void didRotateFromInterfaceOrientation(int /*from*/) {}
    virtual void didReceiveMemoryWarning() {}

    // The root view's superview.
    Responder* nextResponder() const override;
    Window* responderWindow() const override;

protected:
    // Makes a plain view the size of the main screen.
    virtual void loadView();

private:
    std::shared_ptr<View> view_;
    bool fullScreen_ = false;
};

} // namespace host
