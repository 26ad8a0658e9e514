// studio::Bone: one bone of an armature. It holds the bone's rest data, the pose its tween
// writes each frame, its displays, its place in the bone tree, and the transform from the bone
// to the armature, which it composes each frame before refreshing its display and its child
// bones. A node child of its armature, never visited the Node way: the armature draws the
// bone's display itself. Child bones sit in the bone's child list, but their node parent is the
// armature. Main thread only.
#pragma once

#include <string>

#include "2d/node/Node.h"
#include "math/BlendFunc.h"
#include "math/Mat4.h"
#include "base/RefPtr.h"

namespace studio {

class Armature;
class BaseData;
class BoneData;
class ColliderDetector;
class DisplayData;
class DisplayManager;
class FrameData;
class Tween;

class Bone : public ge::Node {
public:
    static Bone* create();
    static Bone* create(const std::string& name);

    // Scripts construct one bare ("new") and initialise it themselves.
    Bone() = default;
    ~Bone() override;

    bool init() override;
    virtual bool init(const std::string& name);
    virtual void setTransformDirty(bool dirty) { boneTransformDirty = dirty; }
    virtual bool isTransformDirty() const { return boneTransformDirty; }
    virtual ge::Mat4 getNodeToArmatureTransform() const { return worldTransform; }
    virtual ColliderDetector* getColliderDetector() const;
    virtual void setBoneData(BoneData* data);
    virtual BoneData* getBoneData() const { return boneData; }
    virtual void setArmature(Armature* armature);
    virtual Armature* getArmature() const { return armature; }
    virtual void setChildArmature(Armature* armature);
    virtual Armature* getChildArmature() const { return childArmature; }
    virtual DisplayManager* getDisplayManager() const { return displayManager.get(); }
    virtual void setIgnoreMovementBoneData(bool ignore) { ignoreMovementBoneData = ignore; }
    virtual bool isIgnoreMovementBoneData() const { return ignoreMovementBoneData; }
    virtual bool getIgnoreMovementBoneData() const { return isIgnoreMovementBoneData(); }
    virtual void setBlendFunc(const ge::BlendFunc& func);
    virtual const ge::BlendFunc& getBlendFunc() const { return blendFunc; }
    virtual void setBlendDirty(bool dirty) { blendDirty = dirty; }
    virtual bool isBlendDirty() const { return blendDirty; }
    virtual FrameData* getTweenData() const { return tweenData.get(); }
    virtual BaseData* getWorldInfo() const { return worldInfo.get(); }

    void setLocalZOrder(int32_t z) override;
    void update(float dt) override;
    ge::Mat4 getNodeToWorldTransform() const override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const ge::Color3B& parentColor) override;
    void updateColor() override;

    // Bone tree.
    void addChildBone(Bone* child);
    void removeChildBone(Bone* bone, bool recursion);
    using ge::Node::removeFromParent;
    void removeFromParent(bool recursion);
    void setParentBone(Bone* parent) { parentBone = parent; }
    Bone* getParentBone() const { return parentBone; }
    Tween* getTween() const { return tween.get(); }
    void updateZOrder();

    // Displays, forwarded to the display manager.
    void addDisplay(DisplayData* displayData, int index);
    void addDisplay(ge::Node* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayWithName(const std::string& name, bool force);
    ge::Node* getDisplayRenderNode() const;
    int getDisplayRenderNodeType() const;

private:
    // This bone's world transform and display, its child bones left to the caller's walk.
    void updateOwnTransform(float dt);
    // Composes the parent bone's transform into worldInfo.
    void concatParentTransform(const Bone* parent);

    ge::RefPtr<BoneData> boneData;
    Armature* armature = nullptr;  // not held: the armature this bone is a child of clears it on letting go
    ge::RefPtr<Armature> childArmature;
    ge::RefPtr<DisplayManager> displayManager;
    bool ignoreMovementBoneData = false;
    ge::BlendFunc blendFunc{1u, 0x303u};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    bool blendDirty = false;
    ge::RefPtr<Tween> tween;
    ge::RefPtr<FrameData> tweenData;
    Bone* parentBone = nullptr;  // not held: the parent bone's child list holds this bone; it clears it on letting go
    bool boneTransformDirty = true;
    ge::Mat4 worldTransform;
    ge::RefPtr<BaseData> worldInfo;
    Bone* armatureParentBone = nullptr;  // not held: the armature's parent bone, cleared with it
    float dataVersion = 0.0f;
};

} // namespace studio
