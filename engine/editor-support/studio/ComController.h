// studio::ComController: a component with an empty per-frame hook that schedules its owner's
// update when attached, so the owner's components are stepped; games and scripts derive from
// it, and it carries the input switches of InputDelegate. Main thread only.
#pragma once

#include "2d/node/Component.h"
#include "studio/InputDelegate.h"

namespace studio {

class ComController : public ge::Component, public InputDelegate {
public:
    // Public for scripts that make their own controllers.
    ComController();
    ~ComController() override;

    static ComController* create();
    // The object factory's creator ("ComController").
    static ge::Ref* createInstance();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float delta) override;
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool b) override { enabled = b; }
};

} // namespace studio
