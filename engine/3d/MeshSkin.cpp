// ge::MeshSkin: building the skin from bone names and computing the matrix palette. Main
// thread only.
#include "3d/MeshSkin.h"

#include "3d/Skeleton3D.h"
#include "base/Log.h"

namespace ge {

// Resolves bone names against a skeleton once, then turns the bones' current world matrices into a
// palette on request. A bone's index links its name, its inverse bind pose and its three palette
// entries, so that order must stay fixed. The lookups by index and by bone serve both the palette
// and the mesh's box.
MeshSkin* MeshSkin::create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                           const std::vector<Mat4>& inverseBindPoses) {
    auto* skin = new MeshSkin();
    skin->skeleton = skeleton;
    bool missingLogged = false;
    for (const std::string& name : boneNames) {
        Bone3D* bone = skeleton ? skeleton->getBoneByName(name) : nullptr;
        if (!bone && !missingLogged) {
            logWarning("MeshSkin: the skeleton has no bone \"%s\"; its vertices are not deformed", name.c_str());
            missingLogged = true;
        }
        // A missing bone is stored as null rather than skipped, since skipping it would shift the
        // later bones away from their inverse bind poses.
        skin->bones.emplace_back(bone);
    }
    skin->inverseBindPoses = inverseBindPoses;
    skin->autorelease();
    return skin;
}

MeshSkin::~MeshSkin() { releaseBones(); }

void MeshSkin::releaseBones() {
    bones.clear();
    // Must be emptied along with the bones, because the palette is sized only when empty.
    matrixPalette.clear();
    skeleton.reset();
}

const Vec4* MeshSkin::computeMatrixPalette() {
    if (matrixPalette.empty()) matrixPalette.assign(bones.size() * 3, Vec4(0, 0, 0, 0));
    for (size_t i = 0; i < bones.size(); ++i) {
        Mat4 m;
        if (bones[i]) m = bones[i]->getWorldMatrix() * getInverseBindPose(bones[i]);
        // Each bone takes three entries, the top three matrix rows with the translation in w; bone
        // 2 fills entries 6 to 8. The bottom row of an affine matrix is constant and is left out.
        matrixPalette[3 * i] = Vec4(m.m[0], m.m[4], m.m[8], m.m[12]);
        matrixPalette[3 * i + 1] = Vec4(m.m[1], m.m[5], m.m[9], m.m[13]);
        matrixPalette[3 * i + 2] = Vec4(m.m[2], m.m[6], m.m[10], m.m[14]);
    }
    return matrixPalette.data();
}

const Mat4& MeshSkin::getInverseBindPose(const Bone3D* bone) const {
    const int index = getBoneIndex(bone);
    // Covers a bone outside the skin as well as a pose list shorter than the bone list.
    if (index < 0 || static_cast<size_t>(index) >= inverseBindPoses.size()) return Mat4::IDENTITY;
    return inverseBindPoses[static_cast<size_t>(index)];
}

Bone3D* MeshSkin::getBoneByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= bones.size()) return nullptr;
    return bones[static_cast<size_t>(index)].get();
}

int MeshSkin::getBoneIndex(const Bone3D* bone) const {
    if (!bone) return -1;
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].get() == bone) return static_cast<int>(i);
    }
    return -1;
}

} // namespace ge
