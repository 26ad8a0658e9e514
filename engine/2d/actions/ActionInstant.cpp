// Instant actions. Main thread only.
#include "2d/actions/ActionInstant.h"

#include <new>

#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"

namespace ge {

namespace {
// Runs actions whose whole effect lands in a single step. step drops the elapsed time and calls
// update(1), and the subclasses do their work on target in update, so a composite that calls
// update directly gets the same effect. Since isDone is true from the start, ActionManager stops
// and removes such an action right after its first step. The factories allocate with nothrow new
// and hand back an autoreleased object, or null when memory runs out.
template <class T>
T* instantAutorelease(T* action) {
    if (action) action->autorelease();
    return action;
}
} // namespace

void ActionInstant::step(float) {
    update(1.0f);
}

void ActionInstant::update(float) {}

// [SECTION] Show, Hide, ToggleVisibility

Show* Show::create() { return instantAutorelease(new (std::nothrow) Show()); }
Show* Show::clone() const { return Show::create(); }
// The opposite is a fixed one: it hides the node even if the node was already visible before Show
// ran, since no earlier state is recorded.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target) target->setVisible(true);
}

Hide* Hide::create() { return instantAutorelease(new (std::nothrow) Hide()); }
Hide* Hide::clone() const { return Hide::create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (target) target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return instantAutorelease(new (std::nothrow) ToggleVisibility()); }
ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return ToggleVisibility::create(); }
// Works from the state found at the time of the call, so a second update undoes the first; that is
// why reverse is simply another toggle.
void ToggleVisibility::update(float) {
    if (target) target->setVisible(!target->isVisible());
}

// [SECTION] RemoveSelf, FlipX, FlipY, Place

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* action = instantAutorelease(new (std::nothrow) RemoveSelf());
    if (action) action->cleanupFlag = cleanup;
    return action;
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanupFlag); }
// Removal has no inverse here, so the reverse removes the node as well, with the same cleanup
// flag.
RemoveSelf* RemoveSelf::reverse() const { return RemoveSelf::create(cleanupFlag); }
void RemoveSelf::update(float) {
    if (target) target->removeFromParentAndCleanup(cleanupFlag);
}

FlipX* FlipX::create(bool x) {
    FlipX* action = instantAutorelease(new (std::nothrow) FlipX());
    if (action) action->flipX = x;
    return action;
}
FlipX* FlipX::clone() const { return FlipX::create(flipX); }
// Reverses the value, not the effect: FlipX(true) gives FlipX(false), which leaves the sprite
// unflipped even if it was flipped before either ran.
FlipX* FlipX::reverse() const { return FlipX::create(!flipX); }
void FlipX::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(target)) sprite->setFlippedX(flipX);
}

FlipY* FlipY::create(bool y) {
    FlipY* action = instantAutorelease(new (std::nothrow) FlipY());
    if (action) action->flipY = y;
    return action;
}
FlipY* FlipY::clone() const { return FlipY::create(flipY); }
FlipY* FlipY::reverse() const { return FlipY::create(!flipY); }
void FlipY::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(target)) sprite->setFlippedY(flipY);
}

Place* Place::create(const Vec2& position) {
    Place* action = instantAutorelease(new (std::nothrow) Place());
    if (action) action->position = position;
    return action;
}
Place* Place::clone() const { return Place::create(position); }
// The position held before the move isn't stored, so the reverse places the node at the same point
// again.
Place* Place::reverse() const { return clone(); }
void Place::update(float) {
    if (target) target->setPosition(position);
}

// [SECTION] CallFunc, CallFuncN

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new (std::nothrow) CallFunc();
    if (!action) return nullptr;
    action->initWithFunction(func);
    action->autorelease();
    return action;
}

CallFunc::~CallFunc() = default;

bool CallFunc::initWithFunction(const std::function<void()>& func) {
    function = func;
    return true;
}

void CallFunc::setTargetCallback(Ref* object) {
    if (object == targetCallback) return;
    targetCallback = object;
}

CallFunc* CallFunc::clone() const {
    auto* copy = new (std::nothrow) CallFunc();
    if (!copy) return nullptr;
    if (targetCallback) {
        copy->setTargetCallback(targetCallback);
    } else if (function) {
        copy->function = function;
    }
    copy->autorelease();
    return copy;
}

CallFunc* CallFunc::reverse() const {
    return clone();
}

// Goes through the virtual execute, which lets CallFuncN reuse this update and change only how the
// function is called.
void CallFunc::update(float) {
    execute();
}

void CallFunc::execute() {
    if (function) function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* action = new (std::nothrow) CallFuncN();
    if (!action) return nullptr;
    action->initWithFunction(func);
    action->autorelease();
    return action;
}

// Fills functionN and leaves the inherited function empty, so execute and clone are overridden to
// read functionN instead.
bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func) {
    functionN = func;
    return true;
}

void CallFuncN::execute() {
    if (functionN) functionN(target);
}

CallFuncN* CallFuncN::clone() const {
    auto* copy = new (std::nothrow) CallFuncN();
    if (!copy) return nullptr;
    if (targetCallback) {
        copy->setTargetCallback(targetCallback);
    } else if (functionN) {
        copy->functionN = functionN;
    }
    copy->autorelease();
    return copy;
}

} // namespace ge
