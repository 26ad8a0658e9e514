// Blink, fade and tint actions. Main thread only.
#include "2d/actions/ActionFade.h"

#include <cmath>
#include <new>

#include "2d/node/Node.h"
#include "base/Log.h"

namespace ge {

namespace {
// Changes a node's visibility, opacity or colour over a duration. Each action records the node's
// state when it starts and computes every frame from that state and the progress, so rounding does
// not build up from frame to frame. The create functions fill in the parameters and leave null
// handling, duration and autorelease to one shared helper. FadeIn and FadeOut can also refer to a
// partner fade, whose starting opacity becomes their goal, through a link that the partner clears
// when it is destroyed.
template <class T>
T* fadeFinish(T* action, float duration) {
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

// Truncated toward zero, low 8 bits kept; non-finite or huge values (overshooting eases fed
// junk) cannot reach an undefined conversion.
uint8_t fadeLow8(float value) {
    // NaN and infinity become 0, since converting them to an integer is undefined.
    if (!std::isfinite(value)) return 0;
    // This is the largest float below 2^31, so the int32_t conversion stays in range.
    if (value > 2147483520.0f) value = 2147483520.0f;
    if (value < -2147483520.0f) value = -2147483520.0f;
    // Values outside 0 to 255 wrap instead of stopping at the limit: 300 becomes 44 and -1 becomes
    // 255.
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu);
}

// The difference is taken in float so that it can be negative: from 255 to 0 at t = 0.25 gives
// 191.25, stored as 191.
uint8_t fadeLerp(uint8_t from, uint8_t to, float t) {
    return fadeLow8(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t);
}

// Works with a signed change instead of an end value: 200 with a delta of -100 at t = 0.25 gives
// 175.
uint8_t fadeStep(int16_t from, int16_t delta, float t) {
    return fadeLow8(static_cast<float>(from) + static_cast<float>(delta) * t);
}
} // namespace

// [SECTION] Blink

Blink* Blink::create(float duration, int blinks) {
    Blink* action = new (std::nothrow) Blink();
    if (!action) return nullptr;
    // A negative count is logged and treated as 0; the action is still created.
    if (blinks < 0) {
        logWarning("Blink: refused a negative blink count %d", blinks);
        blinks = 0;
    }
    action->times = blinks;
    return fadeFinish(action, duration);
}

Blink* Blink::clone() const { return Blink::create(duration, times); }
// Blinking has no direction, so the reverse is a plain copy.
Blink* Blink::reverse() const { return Blink::create(duration, times); }

void Blink::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // Remembered so that stop can put it back, whichever phase the blinking ends in.
    if (target) originalState = target->isVisible();
}

void Blink::stop() {
    // Has to run before the base stop, while the target is still there to be restored.
    if (target) target->setVisible(originalState);
    ActionInterval::stop();
}

// With 0 blinks the slice is infinite and the node stays hidden.
void Blink::update(float time) {
    // Once the action is done, visibility is left alone and stop restores the original state.
    if (!target || isDone()) return;
    const float slice = 1.0f / static_cast<float>(times);
    const float m = std::fmod(time, slice);
    // Each slice is hidden in its first half and visible in its second. With 2 blinks a slice is
    // 0.5, so time 0.6 leaves 0.1 and hides the node, while 0.8 leaves 0.3 and shows it.
    target->setVisible(m > slice * 0.5f);
}

// [SECTION] FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* action = new (std::nothrow) FadeTo();
    if (action) action->toOpacity = opacity;
    return fadeFinish(action, duration);
}

FadeTo::~FadeTo() {
    // Fades that hold this link share the pointer inside it, so clearing it tells them all that
    // this one is gone.
    if (selfLink) *selfLink = nullptr;
}

// Hands out a shared cell that holds this fade's address. It is made on first request and reused,
// so one write in the destructor reaches every holder, and holding it does not keep the fade
// alive.
std::shared_ptr<FadeTo*> FadeTo::liveLink() {
    if (!selfLink) selfLink = std::make_shared<FadeTo*>(this);
    return selfLink;
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration, toOpacity); }

void FadeTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (target) fromOpacity = target->getOpacity();
}

void FadeTo::update(float time) {
    if (target) target->setOpacity(fadeLerp(fromOpacity, toOpacity, time));
}

// [SECTION] FadeIn / FadeOut

FadeIn* FadeIn::create(float duration) {
    FadeIn* action = new (std::nothrow) FadeIn();
    if (action) action->toOpacity = 255;
    return fadeFinish(action, duration);
}

void FadeIn::setReverseAction(FadeTo* action) {
    if (action == this) return;  // a fade is never its own partner
    // Replaces any earlier partner; null removes it, and the fade goes back to its fixed goal.
    reverseAction = action ? action->liveLink() : nullptr;
}

FadeIn* FadeIn::clone() const { return FadeIn::create(duration); }

FadeTo* FadeIn::reverse() const {
    FadeOut* back = FadeOut::create(duration);
    // The new fade returns to where this one began: if this fade in started at opacity 100, its
    // reverse ends at 100 and not at 0.
    if (back) back->setReverseAction(const_cast<FadeIn*>(this));
    return back;
}

void FadeIn::startWithTarget(Node* node) {
    FadeTo* partner = reverseAction ? *reverseAction : nullptr;
    // The partner is looked up at the start and not in reverse(), because its starting opacity is
    // known only once it has run. Without a living partner the goal is 255.
    toOpacity = partner ? partner->fromOpacity : 255;
    FadeTo::startWithTarget(node);
}

FadeOut* FadeOut::create(float duration) {
    FadeOut* action = new (std::nothrow) FadeOut();
    if (action) action->toOpacity = 0;
    return fadeFinish(action, duration);
}

void FadeOut::setReverseAction(FadeTo* action) {
    if (action == this) return;  // a fade is never its own partner
    reverseAction = action ? action->liveLink() : nullptr;
}

// The partner is not copied, so a clone fades to 0.
FadeOut* FadeOut::clone() const { return FadeOut::create(duration); }

FadeTo* FadeOut::reverse() const {
    FadeIn* back = FadeIn::create(duration);
    if (back) back->setReverseAction(const_cast<FadeOut*>(this));
    return back;
}

void FadeOut::startWithTarget(Node* node) {
    FadeTo* partner = reverseAction ? *reverseAction : nullptr;
    // Same lookup as in FadeIn, with 0 as the goal when there is no living partner.
    toOpacity = partner ? partner->fromOpacity : 0;
    FadeTo::startWithTarget(node);
}

// [SECTION] TintTo / TintBy

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    TintTo* action = new (std::nothrow) TintTo();
    if (action) action->to = Color3B(red, green, blue);
    return fadeFinish(action, duration);
}

TintTo* TintTo::clone() const { return TintTo::create(duration, to.r, to.g, to.b); }

void TintTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (target) from = target->getColor();
}

void TintTo::update(float time) {
    if (!target) return;
    // The three channels are blended separately, each truncated to a whole number.
    target->setColor(Color3B(fadeLerp(from.r, to.r, time), fadeLerp(from.g, to.g, time),
                             fadeLerp(from.b, to.b, time)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    TintBy* action = new (std::nothrow) TintBy();
    if (action) {
        action->deltaR = dr;
        action->deltaG = dg;
        action->deltaB = db;
    }
    return fadeFinish(action, duration);
}

TintBy* TintBy::clone() const { return TintBy::create(duration, deltaR, deltaG, deltaB); }

TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, hence the casts. The result shifts the colour found at
    // its own start, not the one this action began with.
    return TintBy::create(duration, static_cast<int16_t>(-deltaR), static_cast<int16_t>(-deltaG),
                          static_cast<int16_t>(-deltaB));
}

void TintBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (!target) return;
    const Color3B& color = target->getColor();
    // The channels are copied out now, because update changes the node's colour and must keep
    // counting from the original.
    fromR = color.r;
    fromG = color.g;
    fromB = color.b;
}

void TintBy::update(float time) {
    if (!target) return;
    target->setColor(Color3B(fadeStep(fromR, deltaR, time), fadeStep(fromG, deltaG, time),
                             fadeStep(fromB, deltaB, time)));
}

} // namespace ge
