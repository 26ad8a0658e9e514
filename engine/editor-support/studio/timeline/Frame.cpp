// studio::timeline::Frame and its kinds: the key frames of a timeline.
// Sections: Frame; VisibleFrame; TextureFrame; RotationFrame; SkewFrame, RotationSkewFrame;
// PositionFrame; ScaleFrame; AnchorPointFrame; InnerActionFrame; ColorFrame; EventFrame;
// ZOrderFrame.
#include "studio/timeline/Frame.h"

#include <new>

#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Create.h"
#include "studio/timeline/ActionTimeline.h"
#include "studio/timeline/Timeline.h"

namespace studio {
namespace timeline {

namespace {

// Key frames that write one property value to a node. enterFrame sets the frame's own value and,
// in the tweened kinds with tween on, stores the difference to the next frame; apply then writes
// the start plus that difference times percent, so it relies on an earlier enterFrame. Visibility,
// texture, anchor point and z order are written on entry, while an event frame reports to the
// action through its timeline. Without a node, set by setNode, entering a frame has no effect. A
// clone takes the values, index and tween flag, but neither node nor differences.
template <class T>
T* createFrameOfKind() {
    return ge::createAutoreleased(new (std::nothrow) T(), [](T*) { return true; });
}

// start + delta x percent, in float.
float tweenedValue(float start, float delta, float percent) { return start + delta * percent; }

// The next frame as this frame's kind; a script may mix kinds on one timeline, and a frame of
// another kind then counts as no change.
template <class T>
const T* nextOfKind(Frame* nextFrame, const T* self) {
    const T* next = dynamic_cast<const T*>(nextFrame);
    return next ? next : self;
}

} // namespace

// [SECTION] Frame

void Frame::raiseEvent() {
    // The way up is frame, timeline, action, listener. Either link may be null: an action clears
    // the timeline's pointer when it is destroyed or the timeline is removed, and the event is
    // then dropped.
    if (!timeline) return;
    if (ActionTimeline* action = timeline->getActionTimeline()) action->emitFrameEvent(this);
}

// Node, timeline and stored differences stay behind, so a clone has to be given a node and entered
// before it can tween.
void Frame::copyBaseProperties(Frame* other) {
    frameIndex = other->frameIndex;
    tween = other->tween;
}

// [SECTION] VisibleFrame

VisibleFrame* VisibleFrame::create() { return createFrameOfKind<VisibleFrame>(); }

void VisibleFrame::enterFrame(Frame*, int) {
    if (node) node->setVisible(visible);
}

Frame* VisibleFrame::clone() {
    VisibleFrame* frame = create();
    frame->setVisible(visible);
    frame->copyBaseProperties(this);
    return frame;
}

void Frame::setNode(ge::Node* target) { node = target; }

// [SECTION] TextureFrame

TextureFrame* TextureFrame::create() { return createFrameOfKind<TextureFrame>(); }

void TextureFrame::setNode(ge::Node* target) {
    Frame::setNode(target);
    // The cast is done once here instead of on each entry. A node that is not a sprite leaves this
    // null, and enterFrame then does nothing.
    sprite = dynamic_cast<ge::Sprite*>(target);
}

void TextureFrame::enterFrame(Frame*, int) {
    if (!sprite) return;
    // Looked up on each entry, so a sheet loaded or dropped since the last one is taken into
    // account. A sprite frame wins over a file of the same name; a name the cache does not know is
    // used as a texture file.
    if (ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(textureName))
        sprite->setSpriteFrame(frame);
    else
        sprite->setTexture(textureName);
}

Frame* TextureFrame::clone() {
    TextureFrame* frame = create();
    frame->setTextureName(textureName);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] RotationFrame

RotationFrame* RotationFrame::create() { return createFrameOfKind<RotationFrame>(); }

void RotationFrame::enterFrame(Frame* nextFrame, int) {
    if (!node) return;
    node->setRotation(rotation);
    // From 10 to a next frame at 40 this stores 30, and apply(0.5) then sets 25. A next frame of
    // another kind gives 0, so the rotation holds.
    if (tween) betweenRotation = nextOfKind(nextFrame, this)->rotation - rotation;
}

void RotationFrame::apply(float percent) {
    // With a difference of 0 the value set on entry still stands, so nothing is written.
    if (node && tween && betweenRotation != 0.0f) node->setRotation(tweenedValue(rotation, betweenRotation, percent));
}

Frame* RotationFrame::clone() {
    RotationFrame* frame = create();
    frame->setRotation(rotation);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] SkewFrame, RotationSkewFrame

SkewFrame* SkewFrame::create() { return createFrameOfKind<SkewFrame>(); }

// The node is not tested here; enterFrame and apply check it before they call.
void SkewFrame::applySkew(float x, float y) {
    node->setSkewX(x);
    node->setSkewY(y);
}

void SkewFrame::enterFrame(Frame* nextFrame, int) {
    if (!node) return;
    applySkew(skewX, skewY);
    if (tween) {
        const SkewFrame* next = nextOfKind(nextFrame, this);
        betweenSkewX = next->skewX - skewX;
        betweenSkewY = next->skewY - skewY;
    }
}

void SkewFrame::apply(float percent) {
    // Skipped when both axes stand still; if one moves, both are written, the other with its
    // unchanged start value.
    if (!node || !tween || (betweenSkewX == 0.0f && betweenSkewY == 0.0f)) return;
    applySkew(tweenedValue(skewX, betweenSkewX, percent), tweenedValue(skewY, betweenSkewY, percent));
}

Frame* SkewFrame::clone() {
    SkewFrame* frame = create();
    frame->setSkewX(skewX);
    frame->setSkewY(skewY);
    frame->copyBaseProperties(this);
    return frame;
}

RotationSkewFrame* RotationSkewFrame::create() { return createFrameOfKind<RotationSkewFrame>(); }

// Same pair of values as SkewFrame, but sent to the node's rotation skew instead of its skew.
void RotationSkewFrame::applySkew(float x, float y) {
    node->setRotationSkewX(x);
    node->setRotationSkewY(y);
}

Frame* RotationSkewFrame::clone() {
    RotationSkewFrame* frame = create();
    frame->setSkewX(skewX);
    frame->setSkewY(skewY);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] PositionFrame

PositionFrame* PositionFrame::create() { return createFrameOfKind<PositionFrame>(); }

void PositionFrame::enterFrame(Frame* nextFrame, int) {
    if (!node) return;
    node->setPosition(position);
    if (tween) {
        const PositionFrame* next = nextOfKind(nextFrame, this);
        // From (100, 50) to (300, 50) this stores 200 and 0, and apply(0.25) then gives (150, 50).
        betweenX = next->position.x - position.x;
        betweenY = next->position.y - position.y;
    }
}

void PositionFrame::apply(float percent) {
    if (!node || !tween || (betweenX == 0.0f && betweenY == 0.0f)) return;
    node->setPosition(
        ge::Vec2(tweenedValue(position.x, betweenX, percent), tweenedValue(position.y, betweenY, percent)));
}

Frame* PositionFrame::clone() {
    PositionFrame* frame = create();
    frame->setPosition(position);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] ScaleFrame

ScaleFrame* ScaleFrame::create() { return createFrameOfKind<ScaleFrame>(); }

void ScaleFrame::enterFrame(Frame* nextFrame, int) {
    if (!node) return;
    node->setScaleX(scaleX);
    node->setScaleY(scaleY);
    if (tween) {
        const ScaleFrame* next = nextOfKind(nextFrame, this);
        // Differences, not ratios: from scale 1 to 3 the halfway value is 2.
        betweenScaleX = next->scaleX - scaleX;
        betweenScaleY = next->scaleY - scaleY;
    }
}

void ScaleFrame::apply(float percent) {
    if (!node || !tween || (betweenScaleX == 0.0f && betweenScaleY == 0.0f)) return;
    node->setScaleX(tweenedValue(scaleX, betweenScaleX, percent));
    node->setScaleY(tweenedValue(scaleY, betweenScaleY, percent));
}

Frame* ScaleFrame::clone() {
    ScaleFrame* frame = create();
    frame->setScaleX(scaleX);
    frame->setScaleY(scaleY);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] AnchorPointFrame

AnchorPointFrame* AnchorPointFrame::create() { return createFrameOfKind<AnchorPointFrame>(); }

void AnchorPointFrame::enterFrame(Frame*, int) {
    if (node) node->setAnchorPoint(anchorPoint);
}

Frame* AnchorPointFrame::clone() {
    AnchorPointFrame* frame = create();
    frame->setAnchorPoint(anchorPoint);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] InnerActionFrame

InnerActionFrame* InnerActionFrame::create() { return createFrameOfKind<InnerActionFrame>(); }

// Carries its two settings over as they are; this kind writes nothing to a node here.
Frame* InnerActionFrame::clone() {
    InnerActionFrame* frame = create();
    frame->setInnerActionType(innerActionType);
    frame->setStartFrameIndex(startFrameIndex);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] ColorFrame

ColorFrame* ColorFrame::create() { return createFrameOfKind<ColorFrame>(); }

void ColorFrame::enterFrame(Frame* nextFrame, int) {
    if (!node) return;
    node->setOpacity(alpha);
    node->setColor(color);
    if (tween) {
        // Signed: the way down is a negative delta.
        const ColorFrame* next = nextOfKind(nextFrame, this);
        betweenAlpha = int(next->alpha) - int(alpha);
        betweenRed = int(next->color.r) - int(color.r);
        betweenGreen = int(next->color.g) - int(color.g);
        betweenBlue = int(next->color.b) - int(color.b);
    }
}

void ColorFrame::apply(float percent) {
    // tween is tested again because turning it off does not reset the differences of an earlier
    // entry.
    if (!node || !tween) return;
    if (betweenAlpha == 0 && betweenRed == 0 && betweenGreen == 0 && betweenBlue == 0) return;
    auto channel = [percent](uint8_t start, int delta) {
        // The fraction is cut off, not rounded: from 255 to 0 at 0.5 the value is 127.5 and 127 is
        // set. For a percent from 0 to 1 the result lies between two bytes, so the cast cannot
        // wrap.
        return static_cast<uint8_t>(static_cast<int>(tweenedValue(start, static_cast<float>(delta), percent)));
    };
    uint8_t opacity = channel(alpha, betweenAlpha);
    ge::Color3B now(channel(color.r, betweenRed), channel(color.g, betweenGreen), channel(color.b, betweenBlue));
    node->setOpacity(opacity);
    node->setColor(now);
}

Frame* ColorFrame::clone() {
    ColorFrame* frame = create();
    frame->setAlpha(alpha);
    frame->setColor(color);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] EventFrame

EventFrame* EventFrame::create() {
    return ge::createAutoreleased(new (std::nothrow) EventFrame(), [](EventFrame* f) { return f->init(); });
}

bool EventFrame::init() {
    // Set through create, and so in clones too, as copyBaseProperties does not carry this flag.
    enterWhenPassed = true;
    return true;
}

void EventFrame::enterFrame(Frame*, int currentFrameIndex) {
    // A timeline that matched no node animates nothing, its events included.
    if (!node) return;
    // Entered before its own index (a seek to an earlier frame): not yet.
    if (currentFrameIndex >= 0 && static_cast<unsigned int>(currentFrameIndex) >= frameIndex) raiseEvent();
}

Frame* EventFrame::clone() {
    EventFrame* frame = create();
    frame->setEvent(event);
    frame->copyBaseProperties(this);
    return frame;
}

// [SECTION] ZOrderFrame

ZOrderFrame* ZOrderFrame::create() { return createFrameOfKind<ZOrderFrame>(); }

void ZOrderFrame::enterFrame(Frame*, int) {
    // Z order is a whole number and is not blended; it changes in one step on entry.
    if (node) node->setLocalZOrder(zOrder);
}

Frame* ZOrderFrame::clone() {
    ZOrderFrame* frame = create();
    frame->setZOrder(zOrder);
    frame->copyBaseProperties(this);
    return frame;
}

} // namespace timeline
} // namespace studio
