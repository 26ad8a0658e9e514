// ge::Bone3D and ge::Skeleton3D: the bone tree of a 3D sprite's model. Animations store their
// values on the bones each frame; a bone blends them into its local matrix and composes world
// matrices down the tree. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace ge {

class NodeData;

class Bone3D : public Ref {
public:
    // The values one animation gave the bone for this frame.
    struct AnimationState {
        Vec3 translation = Vec3(0, 0, 0);
        Quaternion rotation = Quaternion(0, 0, 0, 1);
        Vec3 scale = Vec3(1, 1, 1);
        float weight = 1;
        const void* tag = nullptr;  // the animation that stored it, compared by identity
    };

    static Bone3D* create(const std::string& name);

    // Overwrites the pending state of the same tag (only the channels given) or appends one.
    void storeAnimationState(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                             const void* tag, float weight);
    // Recomputed first when dirty.
    const Mat4& getWorldMatrix();
    // Local matrix = initial pose, for this bone and all below it.
    void restoreInitialPose();
    // Sets the flag of this bone and all below it.
    void markWorldDirty(bool dirty);
    void refreshWorldMatrices();
    // Blends the pending states into the local matrix and drops them; without any the local
    // matrix keeps its last value.
    void rebuildLocalMatrix();

    Bone3D* getParent() const { return parent; }
    void setParent(Bone3D* bone) { parent = bone; }
    // Appends and retains the child unless it is already one.
    void attachChild(Bone3D* child);
    const Vector<Bone3D*>& getChildren() const { return children; }
    size_t getChildBoneCount() const { return children.size(); }

    const std::string& getName() const { return name; }
    const Mat4& getInitialPose() const { return initialPose; }
    void setInitialPose(const Mat4& pose) { initialPose = pose; }
    const Mat4& getLocalMatrix() const { return localMatrix; }
    const std::vector<AnimationState>& getAnimationStates() const { return animationStates; }

protected:
    Bone3D() = default;
    ~Bone3D() override;

    std::string name;
    Mat4 initialPose;
    Bone3D* parent = nullptr;  // not held: the parent holds this bone and clears this link when it dies
    Vector<Bone3D*> children;
    bool worldDirty = true;
    Mat4 worldMatrix;
    Mat4 localMatrix;
    std::vector<AnimationState> animationStates;
};

class Skeleton3D : public Ref {
public:
    // One bone tree per non-null root record, each put in its initial pose.
    static Skeleton3D* create(const std::vector<std::unique_ptr<NodeData>>& skeletonRoots);

    // Bones in post-order (each after all of its descendants); indices are positions here.
    size_t getBoneCount() const { return bones.size(); }
    // Null outside 0 to count - 1.
    Bone3D* getBoneByIndex(unsigned int index) const;
    Bone3D* getBoneByName(const std::string& name) const;
    // -1 when the bone is not one of this skeleton's.
    int getBoneIndex(Bone3D* bone) const;

    size_t getRootCount() const { return rootBones.size(); }
    // Null outside 0 to count - 1.
    Bone3D* getRootBone(int index) const;

    // Marks every bone dirty and recomputes the world matrices from the roots down.
    void updateBoneMatrix();

protected:
    Skeleton3D() = default;
    Bone3D* createBoneTree(const NodeData& record);

    Vector<Bone3D*> bones;
    Vector<Bone3D*> rootBones;
};

} // namespace ge
