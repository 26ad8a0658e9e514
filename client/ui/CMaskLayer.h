// CMaskLayer: the base of every modal lobby dialog: a black sheet at half opacity over the
// window that swallows every touch it claims, with the lobby's layer hooks (buttons and panels
// by bound id, menus, the click sound), named tasks and a deferred Close. Main thread only.
#pragma once

#include "2d/node/LayerColor.h"
#include "client/ui/LayerHooks.h"

class CMaskLayer : public ge::LayerColor, public LayerHooks {
public:
    static constexpr uint8_t kSheetOpacity = 128;

    // A claim of OnLayerTouchBegan is swallowed by the sheet; a dialog answering false lets the
    // touch through.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ge::Touch* touch, ge::Event* event) override;
    void onTouchMoved(ge::Touch* touch, ge::Event* event) override;
    void onTouchEnded(ge::Touch* touch, ge::Event* event) override;


protected:
    CMaskLayer() : LayerHooks(this) {}
};
