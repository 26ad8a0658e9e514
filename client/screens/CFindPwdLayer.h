// CFindPwdLayer: the password recovery screen. A least form so far: the screen the login screen opens, added as its child
// and counted, so the login's taps can be checked; the screen's own issue completes it. Main
// thread only.
#pragma once

#include "client/ui/CBaseLayer.h"

class CFindPwdLayer : public CBaseLayer {
public:
    static CFindPwdLayer* create();

    // Screens of this kind made so far in this process.
    static int GetCreatedCount();
};
