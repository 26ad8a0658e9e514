// AppDelegate: the client's application object (the single ge::Application): GL attributes,
// the launch sequence and the background/foreground hooks. Main thread.
#pragma once

#include "platform/Application.h"

class AppDelegate : public ge::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Director frames drawn since launch (the start-up probe).
    unsigned scenesStarted() const { return scenesStarted_; }

private:
    unsigned scenesStarted_ = 0;
};
