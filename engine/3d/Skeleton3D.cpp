// ge::Bone3D and ge::Skeleton3D: blending animation states, world matrices and the bone tree
// built from skeleton records. Main thread only.
#include "3d/Skeleton3D.h"

#include "3d/ModelDataRecords.h"

namespace ge {

// [SECTION] Bone3D

Bone3D::~Bone3D() {
    // A bone someone still holds (an attach node's) must not walk up to a freed parent.
    for (Bone3D* child : children) child->parent = nullptr;
}

Bone3D* Bone3D::create(const std::string& name) {
    auto* bone = new Bone3D();
    bone->name = name;
    bone->autorelease();
    return bone;
}

void Bone3D::storeAnimationState(const Vec3* translation, const Quaternion* rotation, const Vec3* scale,
                                 const void* tag, float weight) {
    AnimationState* state = nullptr;
    // Each tag owns one state, so storing again under the same tag before the next rebuild
    // replaces its contribution instead of adding another.
    for (AnimationState& pending : animationStates) {
        if (pending.tag == tag) {
            state = &pending;
            break;
        }
    }
    if (!state) {
        animationStates.emplace_back();
        state = &animationStates.back();
        state->tag = tag;
    }
    // A null component leaves the state's value as it was, while the weight is replaced on each
    // call.
    if (translation) state->translation = *translation;
    if (rotation) state->rotation = *rotation;
    if (scale) state->scale = *scale;
    state->weight = weight;
}

const Mat4& Bone3D::getWorldMatrix() {
    // Only a dirty bone is recomputed. The call climbs through the parents until it meets a clean
    // one or the root, so a parent's matrix is current before it is used.
    if (worldDirty) {
        rebuildLocalMatrix();
        worldMatrix = parent ? parent->getWorldMatrix() * localMatrix : localMatrix;
        worldDirty = false;
    }
    return worldMatrix;
}

void Bone3D::restoreInitialPose() {
    // Only local matrices change here. A world matrix that is marked clean keeps its old value
    // until it is marked dirty.
    localMatrix = initialPose;
    for (Bone3D* child : children) child->restoreInitialPose();
}

void Bone3D::markWorldDirty(bool dirty) {
    worldDirty = dirty;
    // A child's world matrix contains its parent's, so the flag must reach the whole subtree.
    for (Bone3D* child : children) child->markWorldDirty(dirty);
}

void Bone3D::refreshWorldMatrices() {
    // The parent goes first, so each child finds it clean and needs one multiplication.
    getWorldMatrix();
    for (Bone3D* child : children) child->refreshWorldMatrices();
}

void Bone3D::rebuildLocalMatrix() {
    // Without new states the local matrix stays, so a bone holds its last pose when nothing
    // animates it.
    if (animationStates.empty()) return;
    Vec3 translation(0, 0, 0);
    Vec3 scale(0, 0, 0);
    Quaternion rotation(0, 0, 0, 0);
    float total = 0;
    for (const AnimationState& state : animationStates) total += state.weight;
    if (total != 0) {
        if (animationStates.size() == 1) {
            translation = animationStates[0].translation;
            rotation = animationStates[0].rotation;
            scale = animationStates[0].scale;
        } else {
            const Quaternion& first = animationStates[0].rotation;
            for (const AnimationState& state : animationStates) {
                // Weights are taken as shares of their total, so they need not add up to 1:
                // weights 1 and 3 become 0.25 and 0.75.
                const float w = state.weight / total;
                translation += state.translation * w;
                scale += state.scale * w;
                float rotationWeight = w;
                // q and -q are one rotation: each is added from the first rotation's side, so
                // that blending a rotation with its negative keeps the rotation.
                const Quaternion& r = state.rotation;
                const float dot = first.x * r.x + first.y * r.y + first.z * r.z + first.w * r.w;
                if (!rotation.isZero() && dot < 0) rotationWeight = -w;
                rotation.x += rotationWeight * state.rotation.x;
                rotation.y += rotationWeight * state.rotation.y;
                rotation.z += rotationWeight * state.rotation.z;
                rotation.w += rotationWeight * state.rotation.w;
            }
            // A weighted sum of differing unit quaternions is shorter than 1, so it is brought
            // back to unit length before use as a rotation.
            rotation.normalize();
        }
    }
    Mat4 matrix;
    Mat4::createTranslation(translation, &matrix);
    matrix.rotate(rotation);
    matrix.scale(scale);
    localMatrix = matrix;
    // States serve one rebuild. An animation has to store its state again before the next one to
    // keep contributing.
    animationStates.clear();
}

void Bone3D::attachChild(Bone3D* child) {
    // Sets only the downward link; createBoneTree follows it with setParent so that world matrices
    // can climb.
    if (!children.contains(child)) children.pushBack(child);
}

// [SECTION] Skeleton3D

Skeleton3D* Skeleton3D::create(const std::vector<std::unique_ptr<NodeData>>& skeletonRoots) {
    auto* skeleton = new Skeleton3D();
    for (const std::unique_ptr<NodeData>& root : skeletonRoots) {
        if (!root) continue;
        Bone3D* bone = skeleton->createBoneTree(*root);
        // This runs once the whole tree exists, because it walks the children and copies the
        // initial poses that createBoneTree has set.
        bone->restoreInitialPose();
        skeleton->rootBones.pushBack(bone);
    }
    skeleton->autorelease();
    return skeleton;
}

Bone3D* Skeleton3D::createBoneTree(const NodeData& record) {
    Bone3D* bone = Bone3D::create(record.id);
    for (const std::unique_ptr<NodeData>& childRecord : record.children) {
        if (!childRecord) continue;
        Bone3D* child = createBoneTree(*childRecord);
        bone->attachChild(child);
        child->setParent(bone);
    }
    // A bone is added after its children, so indices run from the leaves up: a root with two leaf
    // children gets index 2, and they get 0 and 1.
    bones.pushBack(bone);
    bone->setInitialPose(record.transform);
    return bone;
}

Bone3D* Skeleton3D::getBoneByIndex(unsigned int index) const {
    return index < bones.size() ? bones.at(index) : nullptr;
}

Bone3D* Skeleton3D::getBoneByName(const std::string& name) const {
    // The search follows that children-first order, so among bones with the same name a descendant
    // is found before its ancestor.
    for (Bone3D* bone : bones) {
        if (bone->getName() == name) return bone;
    }
    return nullptr;
}

int Skeleton3D::getBoneIndex(Bone3D* bone) const { return static_cast<int>(bones.getIndex(bone)); }

Bone3D* Skeleton3D::getRootBone(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= rootBones.size()) return nullptr;
    return rootBones.at(static_cast<size_t>(index));
}

void Skeleton3D::updateBoneMatrix() {
    for (Bone3D* root : rootBones) {
        // Marking comes before refreshing, since a bone still marked clean would return its old
        // matrix and leave its stored states unused.
        root->markWorldDirty(true);
        root->refreshWorldMatrices();
    }
}

} // namespace ge
