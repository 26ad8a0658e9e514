// studio::Armature: the scene node that shows one skeletal animation. It builds one bone per bone
// of the stored armature data (parents first), poses them at the first key frame of the first
// movement, owns the animation that plays movements on them, updates the bone trees each frame
// and draws every bone's current display in the order of its children. It can itself be the
// display of another armature's bone (its parent bone). Main thread only.
#pragma once

#include <string>
#include <unordered_set>

#include "2d/node/Node.h"
#include "base/Map.h"
#include "base/Protocols.h"
#include "base/Vector.h"
#include "math/BlendFunc.h"
#include "math/Vec2.h"
#include "base/RefPtr.h"

namespace studio {

class ArmatureAnimation;
class ArmatureData;
class BatchNode;
class Bone;
class BoneData;

class Armature : public ge::Node, public ge::BlendProtocol {
public:
    static Armature* create();
    // Null (logged) when the data manager holds no armature or animation data of that name, or
    // the animation has no movement.
    static Armature* create(const std::string& name);
    static Armature* create(const std::string& name, Bone* parentBone);

    // Scripts construct one bare ("new") and initialise it themselves.
    Armature() = default;
    ~Armature() override;

    bool init() override;
    virtual bool init(const std::string& name);
    virtual bool init(const std::string& name, Bone* parentBone);
    virtual void addBone(Bone* bone, const std::string& parentName);
    virtual Bone* getBone(const std::string& name) const;
    // An empty or unknown parent name makes the bone a root bone.
    virtual void changeBoneParent(Bone* bone, const std::string& parentName);
    virtual void removeBone(Bone* bone, bool recursion);
    void setBlendFunc(const ge::BlendFunc& func) override { blendFunc = func; }
    const ge::BlendFunc& getBlendFunc() const override { return blendFunc; }
    // Content size, offset and anchor point from the bones' box, the bones left where they are.
    virtual void updateOffsetPoint();
    virtual const ge::Vec2& getOffsetPoints() const { return offsetPoint; }
    virtual void setAnimation(ArmatureAnimation* value);
    virtual ArmatureAnimation* getAnimation() const { return animation; }
    virtual bool getArmatureTransformDirty() const { return armatureTransformDirty; }
    virtual void drawColliderContours();
    virtual void setArmatureData(ArmatureData* data);
    virtual ArmatureData* getArmatureData() const { return armatureData; }
    virtual void setParentBone(Bone* bone);
    virtual Bone* getParentBone() const { return parentBone; }
    virtual void setVersion(float value) { version = value; }
    virtual float getVersion() const { return version; }
    virtual void setBatchNode(BatchNode* node);
    virtual BatchNode* getBatchNode() const { return batchNode; }

    void setAnchorPoint(const ge::Vec2& point) override;
    const ge::Vec2& getAnchorPointInPoints() const override { return fullAnchorPointInPoints; }
    void onEnter() override;
    void onExit() override;
    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;
    void visit(ge::Renderer* renderer, const ge::Mat4& parentTransform, uint32_t parentFlags) override;
    using ge::Node::draw;
    using ge::Node::visit;
    ge::Rect getBoundingBox() const override;
    void update(float dt) override;
    const ge::Mat4& getNodeToParentTransform() const override;

    // The bone of that name, its parents made first; null without bone data of that name.
    Bone* createBone(const std::string& boneName);

    // The most bones one armature may have: data with more gives no armature (init fails with
    // a log line). Setting GE_MAX_ARMATURE_BONES; 0 restores kDefaultMaxBones.
    static size_t getMaxBones();
    static void setMaxBones(size_t bones);
    static constexpr size_t kDefaultMaxBones = 10000;
    // The most armatures shown inside one another through bone displays, this one included:
    // one nested deeper gives no armature. Setting GE_MAX_ARMATURE_NESTING; 0 restores
    // kDefaultMaxNesting.
    static size_t getMaxNesting();
    static void setMaxNesting(size_t levels);
    static constexpr size_t kDefaultMaxNesting = 8;
    const ge::Map<std::string, Bone*>& getBoneDic() const { return boneDic; }
    const ge::Vector<Bone*>& getRootBones() const { return rootBones; }
    // The topmost bone whose display contains the world point; children that are not bones
    // are skipped.
    Bone* getBoneAtPoint(float x, float y) const;

private:
    // A bone made from its data under the parent of that name (none when empty).
    Bone* makeBone(BoneData* data, const std::string& parentName);
    // Whether this armature would show itself through a chain of parent bones.
    bool nestsItself(const std::string& name) const;
    // The armatures this one would sit in through bone displays, itself counted.
    size_t nestingLevels() const;

    ge::RefPtr<ArmatureData> armatureData;  // held: the data manager may replace or drop its entry
    ge::WeakRef<BatchNode> batchNode;       // the batch node this armature is a child of
    Bone* parentBone = nullptr;  // not held: the bone that shows this armature clears it on letting go
    float version = 0.0f;
    mutable bool armatureTransformDirty = true;
    ge::Map<std::string, Bone*> boneDic;
    ge::Vector<Bone*> rootBones;
    ge::BlendFunc blendFunc{1u, 0x303u};
    ge::Vec2 offsetPoint;
    ge::Vec2 fullAnchorPointInPoints;
    ge::RefPtr<ArmatureAnimation> ownedAnimation;
    ge::RefPtr<ArmatureAnimation> animation;  // the owned one unless a caller set another
};

} // namespace studio
