// RootViewController: the client's root view controller; every orientation answer follows the
// launch configuration's landscape flag. Main thread.
#pragma once

#include "platform/host/ViewController.h"

class RootViewController : public host::ViewController {
    HOST_DECLARE_CLASS(RootViewController, ViewController)
public:
    RootViewController() = default;

    bool shouldAutorotateToInterfaceOrientation(int orientation) override;
    unsigned supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;
    bool prefersStatusBarHidden() override { return true; }
    void didRotateFromInterfaceOrientation(int from) override;
};
