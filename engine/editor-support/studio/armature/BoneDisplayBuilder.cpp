// studio::BoneDisplayBuilder: building display nodes and refreshing them each frame. Main thread.
#include "studio/armature/BoneDisplayBuilder.h"

#include <string>

#include "2d/particles/ParticleSystemQuad.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/Bone.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/BoneTransformMath.h"
#include "studio/armature/ColliderDetector.h"
#include "studio/armature/DecorativeDisplay.h"
#include "studio/armature/DisplayData.h"
#include "studio/armature/DisplayManager.h"
#include "studio/armature/Skin.h"
#include "studio/armature/TextureData.h"

namespace studio {

namespace {

// Turns display records into the nodes a bone shows and keeps those nodes in step with the bone.
// Attaching copies the record into the entry first, because the build step reads the entry's own
// record and picks a builder by its displayType. Each builder then stores its node in that entry.
// Once per frame refreshDisplay moves or steps the bone's current render node, then places the
// collider bodies of the selected entry from that node's transform.
template <class Data>
void attachCopy(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData) {
    Data* copy = Data::create();
    if (!copy) return;
    copy->copy(displayData);
    entry->setDisplayData(copy);
    BoneDisplayBuilder::buildDisplay(bone, entry);
}

} // namespace

void BoneDisplayBuilder::attachDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData) {
    if (!entry || !displayData) return;
    switch (displayData->displayType) {
    case DisplayType::Sprite: attachSpriteDisplay(bone, entry, displayData); break;
    case DisplayType::Armature: attachArmatureDisplay(bone, entry, displayData); break;
    case DisplayType::Particle: attachParticleDisplay(bone, entry, displayData); break;
    default: break;
    }
}

void BoneDisplayBuilder::attachSpriteDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData) {
    attachCopy<SpriteDisplayData>(bone, entry, displayData);
}

void BoneDisplayBuilder::attachArmatureDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData) {
    attachCopy<ArmatureDisplayData>(bone, entry, displayData);
}

void BoneDisplayBuilder::attachParticleDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* displayData) {
    attachCopy<ParticleDisplayData>(bone, entry, displayData);
}

void BoneDisplayBuilder::buildDisplay(Bone* bone, DecorativeDisplay* entry) {
    if (!entry || !entry->getDisplayData()) return;
    // The type is read from the entry's own record, so that record has to be set before this call.
    // A type outside the three cases leaves the entry's present node alone.
    switch (entry->getDisplayData()->displayType) {
    case DisplayType::Sprite: buildSpriteDisplay(bone, entry); break;
    case DisplayType::Armature: buildArmatureDisplay(bone, entry); break;
    case DisplayType::Particle: buildParticleDisplay(bone, entry); break;
    default: break;
    }
}

void BoneDisplayBuilder::buildSpriteDisplay(Bone* bone, DecorativeDisplay* entry) {
    // A record that only claims to be a sprite display carries no skin data to read.
    auto* data = dynamic_cast<SpriteDisplayData*>(entry->getDisplayData());
    if (!data) {
        entry->setDisplay(nullptr);
        return;
    }
    const std::string textureName = DisplayData::changeDisplayToTexture(data->displayName);
    // A texture name of "arm" asks for the frame "arm.png"; an empty name gives a skin with no
    // frame, which still takes its place in the entry.
    Skin* skin = textureName.empty() ? Skin::create() : Skin::createWithSpriteFrameName(textureName + ".png");
    entry->setDisplay(skin);
    if (!skin) return;

    skin->setBone(bone);
    prepareSkin(bone, entry, data->displayName.c_str(), skin);
    const Armature* armature = bone ? bone->getArmature() : nullptr;
    if (armature && armature->getArmatureData()) {
        // The comparison is inclusive: an armature at exactly kVersionCombined takes the display's
        // own skin data, while one left at the default 0.1 takes the bone's record. With no
        // armature, or one without data, the skin gets neither.
        if (armature->getArmatureData()->dataVersion >= kVersionCombined) {
            skin->setSkinData(data->skinData);
        } else {
            // Older data places the sprite by the bone's own transform.
            skin->setSkinData(*bone->getBoneData());
        }
    }
}

void BoneDisplayBuilder::buildArmatureDisplay(Bone* bone, DecorativeDisplay* entry) {
    // A failed create passes null on to setDisplay, so the entry does not keep showing an earlier
    // node.
    entry->setDisplay(Armature::create(entry->getDisplayData()->displayName, bone));
}

void BoneDisplayBuilder::buildParticleDisplay(Bone* bone, DecorativeDisplay* entry) {
    ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::create(entry->getDisplayData()->displayName);
    if (system) {
        // Drawn by the armature, never visited as a child; the parent pointer places it.
        system->removeFromParent();
        system->cleanup();
        // The parent is set after removeFromParent, which would otherwise undo it. Only the
        // pointer is set: no addChild follows, so the system is stepped through
        // refreshParticleDisplay.
        if (bone && bone->getArmature()) system->setParent(bone->getArmature());
    }
    entry->setDisplay(system);
}

void BoneDisplayBuilder::prepareSkin(Bone* bone, DecorativeDisplay* entry, const char* displayName, Skin* skin) {
    if (!skin || !entry) return;
    const std::string textureName = DisplayData::changeDisplayToTexture(displayName ? displayName : "");
    TextureData* textureData = ArmatureDataManager::getInstance()->getTextureData(textureName);
    if (!textureData) return;
    // The pivot is applied before the contour check, so a texture without contours still gets its
    // anchor point. A name with no texture data leaves both the anchor and the entry's detector as
    // they were.
    skin->setAnchorPoint(ge::Vec2(textureData->pivotX, textureData->pivotY));
    if (textureData->contourDataList.empty()) return;
    ColliderDetector* detector = ColliderDetector::create(bone);
    if (!detector) return;
    detector->addContourBodies(textureData->contourDataList);
    // The detector belongs to the entry and not to the bone, so refreshDisplay can pick the one
    // that goes with the selected display.
    entry->setColliderDetector(detector);
}

// Particle systems and nested armatures advance with time, so they are stepped on every call, even
// when the bone stands still. A skin depends on the bone's pose alone and is recomputed only when
// dirty. The collider part at the end also runs only when dirty.
void BoneDisplayBuilder::refreshDisplay(Bone* bone, float dt, bool dirty) {
    ge::Node* node = bone->getDisplayRenderNode();
    if (!node) return;
    // The node's kind follows its display data's type: the builders and addDisplay keep them so.
    switch (bone->getDisplayRenderNodeType()) {
    case DisplayType::Particle: refreshParticleDisplay(bone, static_cast<ge::ParticleSystemQuad*>(node), dt); break;
    case DisplayType::Armature: {
        auto* armature = static_cast<Armature*>(node);
        armature->sortAllChildren();
        armature->update(dt);
        break;
    }
    case DisplayType::Sprite:
        if (!dirty) return;
        static_cast<Skin*>(node)->updateArmatureTransform();
        break;
    default: {
        // Any other node keeps its own position and scale, with the bone's transform applied on
        // top. This runs whether or not the bone is dirty.
        const ge::Mat4 transform = bone->getNodeToArmatureTransform();
        node->setAdditionalTransform(&transform);
        break;
    }
    }
    if (!dirty) return;

    DecorativeDisplay* current = bone->getDisplayManager()->getSelectedDecorativeDisplay();
    ColliderDetector* detector = current ? current->getColliderDetector() : nullptr;
    if (!detector || !bone->getArmature()) return;
    // The translation is replaced by the image of the anchor point, so the bodies are placed
    // around the anchor instead of the node's origin. With scale 2, no rotation, translation (10,
    // 5) and anchor (3, 4), it becomes (2*3 + 10, 2*4 + 5) = (16, 13).
    ge::Mat4 display = node->getNodeToParentTransform();
    const ge::Vec2& anchor = node->getAnchorPointInPoints();
    const float* m = display.m;
    const float ax = m[0] * anchor.x + m[4] * anchor.y + m[12];
    const float ay = m[1] * anchor.x + m[5] * anchor.y + m[13];
    display.m[12] = ax;
    display.m[13] = ay;
    // The right-hand matrix acts first: node to armature, then armature to its parent. The bodies
    // therefore end up in the space of the armature's parent.
    detector->updateBodies(bone->getArmature()->getNodeToParentTransform() * display);
}

// Splits the bone's matrix into a pose and hands over position and scales only; the skews are not
// passed on. The scales come from square roots, so a mirrored bone still gives positive ones.
// Placement precedes update so that the step runs with this frame's position.
void BoneDisplayBuilder::refreshParticleDisplay(Bone* bone, ge::ParticleSystemQuad* system, float dt) {
    BaseData pose;
    BoneTransformMath::mat4ToNode(bone->getNodeToArmatureTransform(), pose);
    system->setPosition(pose.x, pose.y);
    system->setScaleX(pose.scaleX);
    system->setScaleY(pose.scaleY);
    system->update(dt);
}

} // namespace studio
