// studio::Skin: skin transform, the quad in armature space and its render command. Main thread.
#include "studio/armature/Skin.h"

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Create.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "studio/armature/Armature.h"
#include "studio/armature/Bone.h"

namespace studio {

namespace {
// Skin data stores its skews in radians while the sprite's skew setters take degrees, so this
// factor is applied once, in setSkinData.
constexpr float kRadiansToDegrees = 57.29578f;
}

Skin* Skin::create() { return ge::createAutoreleased(new (std::nothrow) Skin()); }

Skin* Skin::create(const std::string& fileName) {
    return ge::createAutoreleased(new (std::nothrow) Skin(),
                                  [&fileName](Skin* skin) { return skin->initWithFile(fileName); });
}

Skin* Skin::createWithSpriteFrameName(const std::string& frameName) {
    return ge::createAutoreleased(new (std::nothrow) Skin(),
                                  [&frameName](Skin* skin) { return skin->initWithSpriteFrameName(frameName); });
}

Skin::~Skin() = default;

// An unknown name makes frame null, and the && then skips the sprite initialiser and yields false.
// displayName is recorded in both cases, so after a failure it still tells which frame was asked
// for.
bool Skin::initWithSpriteFrameName(const std::string& frameName) {
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    const bool ok = frame && initWithSpriteFrame(frame);
    displayName = frameName;
    return ok;
}

bool Skin::initWithFile(const std::string& fileName) {
    const bool ok = ge::Sprite::initWithFile(fileName);
    displayName = fileName;
    return ok;
}

// The sprite's own setters serve as a calculator here. They put the offset into the node's
// properties, getNodeToParentTransform composes the matrix, and that matrix is kept as
// skinTransform. Only then may updateArmatureTransform run, because it overwrites the node's
// transform with the bone's combined one.
void Skin::setSkinData(const BaseData& data) {
    skinData.copy(&data);
    setScaleX(skinData.scaleX);
    setScaleY(skinData.scaleY);
    setRotationSkewX(skinData.skewX * kRadiansToDegrees);
    // The Y skew changes sign as well as unit: a stored 0.5 on both axes becomes about 28.65
    // degrees for X and -28.65 for Y.
    setRotationSkewY(skinData.skewY * -kRadiansToDegrees);
    setPosition(skinData.x, skinData.y);
    skinTransform = getNodeToParentTransform();
    updateArmatureTransform();
}

void Skin::updateArmatureTransform() {
    // Without a bone the node keeps the transform composed from its own properties.
    if (!bone) return;
    // Holds until a property change makes the node compute its own transform again.
    transform_ = bone->getNodeToArmatureTransform() * skinTransform;
    transformDirty = false;
    transformUpdated = true;
}

void Skin::updateTransform() {
    if (!isVisible()) {
        // A hidden skin collapses its four corners into one point, so the quad written to the
        // atlas below covers no area.
        quad.bl.vertices = quad.br.vertices = quad.tl.vertices = quad.tr.vertices = ge::Vec3(0, 0, 0);
    } else {
        const float* m = getNodeToParentTransform().m;
        const float x1 = offsetPosition.x;
        const float y1 = offsetPosition.y;
        const float x2 = x1 + rect.size.width;
        const float y2 = y1 + rect.size.height;
        const float z = positionZ;
        // m[0], m[1] hold the X axis, m[4], m[5] the Y axis and m[12], m[13] the translation. With
        // m[0] = 2, m[4] = 0 and m[12] = 10, a left edge of -5 lands at x = 0 and a right edge of
        // 5 at x = 20.
        quad.bl.vertices = ge::Vec3(m[12] + x1 * m[0] + y1 * m[4], m[13] + x1 * m[1] + y1 * m[5], z);
        quad.br.vertices = ge::Vec3(m[12] + x2 * m[0] + y1 * m[4], m[13] + x2 * m[1] + y1 * m[5], z);
        quad.tl.vertices = ge::Vec3(m[12] + x1 * m[0] + y2 * m[4], m[13] + x1 * m[1] + y2 * m[5], z);
        quad.tr.vertices = ge::Vec3(m[12] + x2 * m[0] + y2 * m[4], m[13] + x2 * m[1] + y2 * m[5], z);
    }
    // The index equals the current quad count, which is the slot just after the last quad, so
    // quads written earlier are not replaced.
    if (textureAtlas) textureAtlas->updateQuad(quad, textureAtlas->getTotalQuads());
}

ge::Mat4 Skin::getNodeToWorldTransform() const {
    const ge::Mat4& own = getNodeToParentTransform();
    if (!armature) return own;
    return armature->getNodeToWorldTransform() * own;
}

ge::Mat4 Skin::getNodeToWorldTransformAR() const {
    ge::Mat4 display = getNodeToParentTransform();
    const float* m = display.m;
    // The anchor point is carried through the display matrix and becomes the new translation,
    // while rotation and scale stay as they are. With no rotation, scale 1, m[12] = 100 and an
    // anchor x of 16, the result is 116.
    const float ax = m[0] * anchorPointInPoints.x + m[4] * anchorPointInPoints.y + m[12];
    const float ay = m[1] * anchorPointInPoints.x + m[5] * anchorPointInPoints.y + m[13];
    display.m[12] = ax;
    display.m[13] = ay;
    if (!armature) return display;
    return armature->getNodeToWorldTransform() * display;
}

void Skin::draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) {
    if (!renderer) return;
    // The quad is in armature space: the armature's visit loaded its model-view.
    const ge::Mat4 modelView =
        ge::Director::getInstance()->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    // The command is given the address of the member quad and is itself a member, so both outlast
    // this call; locals would be gone once draw returns. A skin without a texture passes texture
    // name 0.
    skinQuadCommand.init(globalZOrder, texture ? texture->getName() : 0, getGLProgramState(), blendFunc, &quad, 1,
                         modelView);
    renderer->addCommand(&skinQuadCommand);
}

void Skin::setBone(Bone* value) {
    bone = value;
    // armature changes only when the new bone already belongs to one. Clearing the bone, or
    // setting one without an armature, leaves the earlier armature in use for the world
    // transforms.
    if (bone && bone->getArmature()) armature = bone->getArmature();
}

} // namespace studio
