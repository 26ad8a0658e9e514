// Instant actions: done at their first step, their whole work in one update(1). Show, Hide,
// ToggleVisibility, RemoveSelf, FlipX, FlipY, Place and the call-func actions. Main thread only.
#pragma once

#include <functional>

#include "2d/actions/Action.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"

namespace ge {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    bool isDone() const override { return true; }
    // Ignores dt.
    void step(float dt) override;
    void update(float time) override;

protected:
    ActionInstant() = default;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float time) override;

protected:
    ToggleVisibility() = default;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool isCleanup() const { return cleanupFlag; }
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float time) override;

protected:
    RemoveSelf() = default;
    bool cleanupFlag = true;
};

// FlipX and FlipY run on sprites; on any other node they do nothing.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    bool isFlipped() const { return flipX; }
    FlipX* clone() const override;
    FlipX* reverse() const override;
    void update(float time) override;

protected:
    FlipX() = default;
    bool flipX = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    bool isFlipped() const { return flipY; }
    FlipY* clone() const override;
    FlipY* reverse() const override;
    void update(float time) override;

protected:
    FlipY() = default;
    bool flipY = false;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    const Vec2& getPlacePosition() const { return position; }
    Place* clone() const override;
    Place* reverse() const override;
    void update(float time) override;

protected:
    Place() = default;
    Vec2 position;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    ~CallFunc() override;

    // A copy keeps the callback object (and then no function), else a copy of the function.
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float time) override;
    // Calls the function when it is set.
    virtual void execute();

    Ref* getTargetCallback() const { return targetCallback; }
    void setTargetCallback(Ref* object);

protected:
    CallFunc() = default;
    bool initWithFunction(const std::function<void()>& func);

    RefPtr<Ref> targetCallback;
    std::function<void()> function;
};

// Calls a function with the action's target.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    ~CallFuncN() override = default;

    void execute() override;
    CallFuncN* clone() const override;

protected:
    CallFuncN() = default;
    bool initWithFunction(const std::function<void(Node*)>& func);

    std::function<void(Node*)> functionN;
};

} // namespace ge
