// CStandInScreen: the least form of a screen that later work completes in place: made by the
// usual create and counted, so that the screen opening it can be checked. It shows nothing.
// Main thread only.
#pragma once

#include "client/ui/CBaseLayer.h"

template <class Screen>
class CStandInScreen : public CBaseLayer {
public:
    static Screen* create() {
        auto* screen = new Screen();
        if (screen->init()) {
            screen->autorelease();
            ++Created();
            return screen;
        }
        delete screen;
        return nullptr;
    }
    // Screens of this kind made so far in this process.
    static int GetCreatedCount() { return Created(); }

private:
    static int& Created() {
        static int count = 0;
        return count;
    }
};
