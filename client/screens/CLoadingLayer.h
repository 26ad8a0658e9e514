// CLoadingLayer: the Lua loading screen that follows the options screen. A least form so far:
// it is made by create and counts how often; the lobby UI framework completes it with the
// sheet loading and the hand-over to the login screen. Main thread only.
#pragma once

#include "2d/Layer.h"

class CLoadingLayer : public ge::Layer {
public:
    static CLoadingLayer* create();

    bool init() override;

    // Loading screens made so far in this process.
    static int GetCreatedCount();
};
