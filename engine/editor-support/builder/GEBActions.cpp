// The builder timeline actions.
#include "builder/GEBActions.h"

#include <new>

#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Create.h"

namespace builder {

// Connects the shared angle tween to one node angle per rotation class, and gives the
// sprite-frame, sound and instant-ease actions their behaviour. The tween reads the angle once
// when it starts and writes it on each update, so the two functions of a class must use the same
// property. The other actions do their work in update, and their creators return autoreleased
// objects.
float GEBRotateTo::readAngle(const ge::Node* node) { return node->getRotation(); }
void GEBRotateTo::writeAngle(ge::Node* node, float angle) { node->setRotation(angle); }
float GEBRotateXTo::readAngle(const ge::Node* node) { return node->getRotationSkewX(); }
void GEBRotateXTo::writeAngle(ge::Node* node, float angle) { node->setRotationSkewX(angle); }
float GEBRotateYTo::readAngle(const ge::Node* node) { return node->getRotationSkewY(); }
void GEBRotateYTo::writeAngle(ge::Node* node, float angle) { node->setRotationSkewY(angle); }

// [SECTION] Sprite frame

GEBSetSpriteFrame* GEBSetSpriteFrame::create(ge::SpriteFrame* frame) {
    auto* action = new GEBSetSpriteFrame();
    action->spriteFrame = frame;
    action->autorelease();
    return action;
}

GEBSetSpriteFrame::~GEBSetSpriteFrame() = default;

GEBSetSpriteFrame* GEBSetSpriteFrame::clone() const {
    // The clone refers to the same frame object; the target is not carried over.
    return create(spriteFrame);
}

void GEBSetSpriteFrame::update(float /*time*/) {
    auto* sprite = dynamic_cast<ge::Sprite*>(target);
    if (sprite && spriteFrame) sprite->setSpriteFrame(spriteFrame);
}

// [SECTION] Sound effect

GEBSoundEffect* GEBSoundEffect::create(const std::string& file) {
    auto* action = new GEBSoundEffect();
    action->soundFile = file;
    action->autorelease();
    return action;
}

void GEBSoundEffect::update(float /*time*/) {
    // The keyframe's pitch, pan and gain are stored in documents but never played.
    sound::SimpleAudioEngine::getInstance()->playEffect(soundFile.c_str(), false, 1.0f, 0.0f, 1.0f);
}

// [SECTION] Instant ease

GEBEaseInstant* GEBEaseInstant::create(ge::ActionInterval* action) {
    return ge::createAutoreleased(new (std::nothrow) GEBEaseInstant(),
                                  [action](GEBEaseInstant* ease) { return ease->initWithAction(action); });
}

GEBEaseInstant* GEBEaseInstant::clone() const {
    return create(innerAction);
}

GEBEaseInstant* GEBEaseInstant::reverse() const {
    ge::ActionInterval* reversed = innerAction->reverse();
    // An inner action such as GEBRotateTo gives null for its reverse, and that null is passed on
    // instead of being wrapped.
    return reversed ? create(reversed) : nullptr;
}

void GEBEaseInstant::update(float time) {
    // Time 0 already sends 1 to the inner action; only a negative time sends 0, its start state.
    innerAction->update(time < 0.0f ? 0.0f : 1.0f);
}

} // namespace builder
