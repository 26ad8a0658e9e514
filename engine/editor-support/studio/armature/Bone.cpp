// studio::Bone: the per-frame transform, colour and z order of a bone, and its place in the
// bone tree. Main thread only.
#include "studio/armature/Bone.h"

#include <vector>

#include "base/Create.h"
#include "base/Log.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/BoneDisplayBuilder.h"
#include "studio/armature/BoneTransformMath.h"
#include "studio/armature/DecorativeDisplay.h"
#include "studio/armature/DisplayManager.h"
#include "studio/armature/FrameData.h"
#include "studio/armature/Tween.h"

namespace studio {

namespace {
}

Bone* Bone::create() { return ge::createAutoreleased(new (std::nothrow) Bone()); }

Bone* Bone::create(const std::string& name) {
    return ge::createAutoreleased(new (std::nothrow) Bone(), [&name](Bone* bone) { return bone->init(name); });
}

Bone::~Bone() {
    // Child bones are in the child list without being node children: their node parent (the
    // armature) must not be cleared as the Node part would clear a child's. Nodes a script added
    // with addChild are node children, which the Node part lets go.
    // The bones left under this one, and a nested armature someone else still holds, lose their
    // link to it.
    ge::Vector<ge::Node*> nodeChildren;
    for (ge::Node* node : children) {
        if (node->getParent() == this) {
            nodeChildren.pushBack(node);
        } else if (auto* bone = dynamic_cast<Bone*>(node)) {
            bone->setParentBone(nullptr);
        }
    }
    children.clear();
    for (ge::Node* node : nodeChildren) children.pushBack(node);
    if (childArmature && childArmature->getParentBone() == this) childArmature->setParentBone(nullptr);
    if (tween) {
        if (ArmatureAnimation* playing = tween->getAnimation()) playing->removeTween(tween);
    }
    tween.reset();
    displayManager.reset();
}

bool Bone::init() { return init(""); }

bool Bone::init(const std::string& boneName) {
    setName(boneName);
    tweenData = ge::RefPtr<FrameData>::adopt(new FrameData());
    tween = ge::RefPtr<Tween>::adopt(new Tween());
    tween->init(this);
    displayManager = ge::RefPtr<DisplayManager>::adopt(new DisplayManager());
    displayManager->init(this);
    worldInfo = ge::RefPtr<BaseData>::adopt(new BaseData());
    boneData = ge::RefPtr<BoneData>::adopt(new BoneData());
    return true;
}

void Bone::setBoneData(BoneData* data) {
    if (!data) return;
    boneData = data;
    setName(boneData->name);
    // Stored without re-sorting the parent: the armature sorts its children at the next visit.
    localZOrder = boneData->zOrder;
    if (displayManager) displayManager->loadDisplayList(boneData);
}

void Bone::setArmature(Armature* value) {
    armature = value;
    if (armature) {
        if (tween) tween->setAnimation(armature->getAnimation());
        if (armature->getArmatureData()) dataVersion = armature->getArmatureData()->dataVersion;
        armatureParentBone = armature->getParentBone();
    } else {
        armatureParentBone = nullptr;
    }
}

void Bone::update(float dt) {
    // A chain of bones may be as deep as the bone limit allows: the tree is walked with a stack
    // of its own, not a call per level. A parent stays dirty until all below it have read it.
    struct Step {
        Bone* bone;
        size_t next;
    };
    std::vector<Step> walk{{this, 0}};
    updateOwnTransform(dt);
    while (!walk.empty()) {
        Step& step = walk.back();
        // By index: a child bone's update never changes this list.
        if (step.next < step.bone->children.size()) {
            // A node a script added with addChild is no bone.
            auto* child = dynamic_cast<Bone*>(step.bone->children.at(step.next++));
            if (!child) continue;
            child->updateOwnTransform(dt);
            walk.push_back({child, 0});
        } else {
            step.bone->boneTransformDirty = false;
            walk.pop_back();
        }
    }
}

void Bone::updateOwnTransform(float dt) {
    // A bone made without its init (new from a script) has no transform data to update.
    if (!worldInfo || !tweenData) return;
    if (parentBone && !boneTransformDirty) boneTransformDirty = parentBone->isTransformDirty();
    if (armatureParentBone && !boneTransformDirty) boneTransformDirty = armatureParentBone->isTransformDirty();

    if (boneTransformDirty) {
        BaseData& info = *worldInfo;
        info.copy(tweenData.get());
        if (dataVersion >= kVersionCombined && boneData) {
            // Key frames of such data are relative to the rest pose, scale 1 standing for it.
            BoneTransformMath::addNodeTransform(info, *boneData);
            info.scaleX -= 1.0f;
            info.scaleY -= 1.0f;
        }
        info.x += position.x;
        info.y += position.y;
        info.scaleX *= scaleX;
        info.scaleY *= scaleY;
        info.skewX += skewX + rotationZ_X * kDegreesToRadians;
        info.skewY += skewY - rotationZ_Y * kDegreesToRadians;

        if (parentBone) {
            concatParentTransform(parentBone);
        } else if (armatureParentBone) {
            concatParentTransform(armatureParentBone);
        }
        BoneTransformMath::nodeToMat4(info, worldTransform);
        if (armatureParentBone) worldTransform = worldTransform * armature->getNodeToParentTransform();
    }

    const bool dirty = boneTransformDirty || (armature && armature->getArmatureTransformDirty());
    BoneDisplayBuilder::refreshDisplay(this, dt, dirty);
}

void Bone::concatParentTransform(const Bone* parent) {
    const float* m = parent->worldTransform.m;
    const BaseData& p = *parent->worldInfo;
    BaseData& info = *worldInfo;
    const float x = info.x;
    const float y = info.y;
    info.x = x * m[0] + y * m[4] + p.x;
    info.y = x * m[1] + y * m[5] + p.y;
    info.scaleX *= p.scaleX;
    info.scaleY *= p.scaleY;
    info.skewX += p.skewX;
    info.skewY += p.skewY;
}

ge::Mat4 Bone::getNodeToWorldTransform() const {
    if (!armature) return worldTransform;
    return worldTransform * armature->getNodeToWorldTransform();
}

void Bone::updateDisplayedColor(const ge::Color3B& parentColor) {
    realColor = ge::Color3B(255, 255, 255);
    ge::Node::updateDisplayedColor(parentColor);
}

void Bone::updateDisplayedOpacity(uint8_t parentOpacity) {
    realOpacity = 255;
    ge::Node::updateDisplayedOpacity(parentOpacity);
}

void Bone::updateColor() {
    if (!displayManager) return;
    ge::Node* display = displayManager->getDisplayRenderNode();
    if (!display) return;
    const FrameData& t = *tweenData;
    const ge::Color3B color(static_cast<uint8_t>(displayedColor.r * t.r / 255),
                            static_cast<uint8_t>(displayedColor.g * t.g / 255),
                            static_cast<uint8_t>(displayedColor.b * t.b / 255));
    const uint8_t opacity = static_cast<uint8_t>(displayedOpacity * t.a / 255);
    // Setting a value re-cascades it through everything the display shows, and both the colour
    // and the opacity pass come here: a display already showing these values is left alone, or
    // armatures shown inside one another would be walked twice more at every level.
    const ge::Node* parent = display->getParent();
    const bool colorFromParent = parent && parent->isCascadeColorEnabled();
    const bool opacityFromParent = parent && parent->isCascadeOpacityEnabled();
    const ge::Color3B parentColor = colorFromParent ? parent->getDisplayedColor() : ge::Color3B::WHITE;
    const uint8_t parentOpacity = opacityFromParent ? parent->getDisplayedOpacity() : 255;
    const auto times = [](uint8_t value, uint8_t by) {
        return static_cast<uint8_t>(static_cast<int>(by) * static_cast<int>(value) / 255.0);
    };
    const ge::Color3B shownColor(times(color.r, parentColor.r), times(color.g, parentColor.g),
                                 times(color.b, parentColor.b));
    if (!(display->getColor() == color && display->getDisplayedColor() == shownColor)) display->setColor(color);
    if (!(display->getOpacity() == opacity && display->getDisplayedOpacity() == times(opacity, parentOpacity)))
        display->setOpacity(opacity);
}

void Bone::updateZOrder() {
    // A bone made without init has no frame data yet.
    if (!tweenData || !boneData) return;
    if (dataVersion >= kVersionCombined) {
        setLocalZOrder(tweenData->zOrder + boneData->zOrder);
    } else {
        setLocalZOrder(tweenData->zOrder);
    }
}

void Bone::setLocalZOrder(int32_t z) {
    if (z != localZOrder) ge::Node::setLocalZOrder(z);
}

void Bone::setBlendFunc(const ge::BlendFunc& func) {
    if (func == blendFunc) return;
    blendFunc = func;
    blendDirty = true;
}

void Bone::addChildBone(Bone* child) {
    if (!child) return;
    // A bone under itself or under its own descendant would be updated without end. A bone
    // without children is no one's ancestor but its own: the walk up (as long as the chain of
    // parents) is needed only for a bone that has some.
    if (child == this) return;
    if (!child->children.empty()) {
        for (const Bone* above = this; above; above = above->parentBone) {
            if (above == child) return;
        }
    }
    if (children.empty()) children.reserve(4);
    if (children.contains(child)) return;
    children.pushBack(child);
    child->setParentBone(this);
}

void Bone::removeChildBone(Bone* bone, bool recursion) {
    if (!bone || !children.contains(bone)) return;
    // The bone may go with the list entry: it stays alive to the end of this call.
    const ge::RefPtr<Bone> keep(bone);
    if (recursion) {
        const ge::Vector<ge::Node*> grandChildren = bone->children;
        for (ge::Node* node : grandChildren) {
            if (auto* grandChild = dynamic_cast<Bone*>(node)) bone->removeChildBone(grandChild, recursion);
        }
    }
    bone->setParentBone(nullptr);
    bone->getDisplayManager()->selectDecorativeDisplay(nullptr);
    children.eraseObject(bone);
}

void Bone::removeFromParent(bool recursion) {
    if (parentBone) parentBone->removeChildBone(this, recursion);
}

void Bone::setChildArmature(Armature* value) {
    if (value == childArmature) return;
    if (!value && childArmature) childArmature->setParentBone(nullptr);
    childArmature = value;
}

// A bone made with new and never initialised has no display manager: it shows nothing.
ColliderDetector* Bone::getColliderDetector() const {
    DecorativeDisplay* selected = displayManager ? displayManager->getSelectedDecorativeDisplay() : nullptr;
    return selected ? selected->getColliderDetector() : nullptr;
}

void Bone::addDisplay(DisplayData* displayData, int index) {
    if (displayManager) displayManager->addDisplay(displayData, index);
}

void Bone::addDisplay(ge::Node* display, int index) {
    // The bone, or a node above it, as its own display would keep and draw itself.
    if (display && isSelfOrAncestor(display)) {
        ge::logWarning("Bone: a bone cannot show itself or one of its ancestors as a display");
        return;
    }
    if (displayManager) displayManager->addDisplay(display, index);
}

void Bone::removeDisplay(int index) {
    if (displayManager) displayManager->removeDisplay(index);
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    if (displayManager) displayManager->changeDisplayWithIndex(index, force);
}

void Bone::changeDisplayWithName(const std::string& name, bool force) {
    if (displayManager) displayManager->changeDisplayWithName(name, force);
}

ge::Node* Bone::getDisplayRenderNode() const {
    return displayManager ? displayManager->getDisplayRenderNode() : nullptr;
}

int Bone::getDisplayRenderNodeType() const {
    return displayManager ? displayManager->getDisplayRenderNodeType() : DisplayType::Count;
}

} // namespace studio
