// ge::Action, Speed and Follow. Main thread only.
#include "2d/actions/Action.h"

#include <new>

#include "2d/actions/ActionInterval.h"
#include "2d/node/Node.h"
#include "base/Director.h"
#include "base/Log.h"

namespace ge {

// Implements the base action's target handling and two untimed actions. Speed forwards its calls
// to an inner action and scales the frame time on the way. Follow works out its limits once in
// initWithTarget, then places its target every step from the followed node's position.
std::string Action::description() const {
    return formatString("<Action | Tag = %d", tag);
}

void Action::startWithTarget(Node* node) {
    originalTarget = target = node;
}

void Action::stop() {
    target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

// [SECTION] Speed

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) {
        logWarning("Speed::create: the inner action must not be null");
        return nullptr;
    }
    auto* result = new (std::nothrow) Speed();
    if (!result) return nullptr;
    result->initWithAction(action, speed);
    result->autorelease();
    return result;
}

Speed::~Speed() = default;

bool Speed::initWithAction(ActionInterval* action, float value) {
    innerAction = action;
    speed = value;
    return true;
}

void Speed::setInnerAction(ActionInterval* action) {
    if (innerAction == action) return;
    innerAction = action;
}

Speed* Speed::clone() const {
    // If the inner action's clone is null, create logs it and returns null as well.
    return innerAction ? Speed::create(innerAction->clone(), speed) : nullptr;
}

Speed* Speed::reverse() const {
    return innerAction ? Speed::create(innerAction->reverse(), speed) : nullptr;
}

void Speed::startWithTarget(Node* node) {
    Action::startWithTarget(node);
    if (innerAction) innerAction->startWithTarget(node);
}

void Speed::stop() {
    if (innerAction) innerAction->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a frame of 0.016 seconds advances the inner action by 0.032; at speed 0 it stands
    // still.
    if (innerAction) innerAction->step(dt * speed);
}

bool Speed::isDone() const {
    // Without an inner action there is nothing to wait for, so it counts as done.
    return !innerAction || innerAction->isDone();
}

// [SECTION] Follow

Follow* Follow::create(Node* followedNode, const Rect& rect) {
    if (!followedNode) {
        logWarning("Follow::create: the followed node must not be null");
        return nullptr;
    }
    auto* result = new (std::nothrow) Follow();
    if (!result) return nullptr;
    result->initWithTarget(followedNode, rect);
    result->autorelease();
    return result;
}

Follow::~Follow() = default;

bool Follow::initWithTarget(Node* node, const Rect& rect) {
    if (!node) {
        logWarning("Follow::initWithTarget: the followed node must not be null");
        return false;
    }
    followedNode = node;
    worldRect = rect;
    // A zero rectangle stands for no boundary.
    boundarySet = !rect.equals(Rect::ZERO);
    boundaryFullyCovered = false;

    const Size& winSize = Director::getInstance()->getWinSize();
    fullScreenSize = Vec2(winSize.width, winSize.height);
    halfScreenSize = fullScreenSize * 0.5f;

    if (boundarySet) {
        const float x = rect.origin.x, y = rect.origin.y;
        const float w = rect.size.width, h = rect.size.height;
        // The limits are positions of the target, not of the followed node. A 1000 x 600 world at
        // the origin in a 480 x 320 window gives left -520, right 0, top 0 and bottom -280.
        leftBoundary = -((x + w) - fullScreenSize.x);
        rightBoundary = -x;
        topBoundary = -y;
        bottomBoundary = -((y + h) - fullScreenSize.y);
        // A world narrower than the window gets one centred position: width 400 in a window of 480
        // gives left 80 and right 0, so both become 40.
        if (x > (x + w) - fullScreenSize.x) {
            leftBoundary = rightBoundary = (leftBoundary + rightBoundary) * 0.5f;
        }
        if (y > (y + h) - fullScreenSize.y) {
            topBoundary = bottomBoundary = (topBoundary + bottomBoundary) * 0.5f;
        }
        boundaryFullyCovered = (topBoundary == bottomBoundary) && (leftBoundary == rightBoundary);
    }
    return true;
}

Follow* Follow::clone() const {
    return Follow::create(followedNode, worldRect);
}

Follow* Follow::reverse() const {
    // Following has no direction in time, so the reverse is a plain copy.
    return clone();
}

namespace {
float followClamp(float v, float a, float b) {
    // Orders the two limits first, so callers may pass them either way round.
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    if (v < lo) return lo;
    if (v < hi) return v;
    return hi;
}
} // namespace

void Follow::step(float) {
    if (!target || !followedNode) return;
    // Moves the target opposite to the followed node: in a 480 x 320 window a node at (700, 100)
    // gives (-460, 60). With the limits -520 to 0 and -280 to 0, that is clamped to (-460, 0).
    const Vec2 p = halfScreenSize - followedNode->getPosition();
    if (boundarySet) {
        if (boundaryFullyCovered) return;
        target->setPosition(followClamp(p.x, leftBoundary, rightBoundary),
                            followClamp(p.y, bottomBoundary, topBoundary));
    } else {
        target->setPosition(p);
    }
}

bool Follow::isDone() const {
    // The action ends by itself once the followed node is no longer running.
    return !followedNode || !followedNode->isRunning();
}

void Follow::stop() {
    target = nullptr;
    Action::stop();
}

} // namespace ge
