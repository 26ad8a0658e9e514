// ge::MeshSkin: the bones a skinned mesh depends on, in the order its vertex blend indices count
// them, with their inverse bind poses; turns their world matrices into the palette the skinning
// programs read. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/Mat4.h"
#include "math/Vec4.h"

namespace ge {

class Bone3D;
class Skeleton3D;

class MeshSkin : public Ref {
public:
    // A name the skeleton lacks keeps its position (the blend indices count positions) with
    // identity palette rows, logged once per skin.
    static MeshSkin* create(Skeleton3D* skeleton, const std::vector<std::string>& boneNames,
                            const std::vector<Mat4>& inverseBindPoses);

    // Three rows per skin bone: the first three rows of world matrix x inverse bind pose.
    const Vec4* computeMatrixPalette();
    int paletteRowCount() const { return static_cast<int>(bones.size()) * 3; }
    // Identity for a bone that is not one of the skin's.
    const Mat4& getInverseBindPose(const Bone3D* bone) const;

    size_t getBoneCount() const { return bones.size(); }
    // Null outside 0 to count - 1, and where the skeleton had no bone of the name.
    Bone3D* getBoneByIndex(int index) const;
    // -1 when the bone is not one of the skin's.
    int getBoneIndex(const Bone3D* bone) const;
    Skeleton3D* getSkeleton() const { return skeleton; }

protected:
    MeshSkin() = default;
    ~MeshSkin() override;
    void releaseBones();

    std::vector<RefPtr<Bone3D>> bones;  // null where the skeleton had no such bone
    std::vector<Mat4> inverseBindPoses;
    RefPtr<Skeleton3D> skeleton;
    std::vector<Vec4> matrixPalette;  // sized on first use
};

} // namespace ge
