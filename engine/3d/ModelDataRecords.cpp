// The model data records. Main thread only.
#include "3d/ModelDataRecords.h"

#include <algorithm>

namespace ge {

namespace {
// Empties the records a model is loaded into and looks up bones and materials by name. nameIndex
// returns the first match or -1; the bone lookups use it to find a number, and the add methods use
// it to keep repeats out of their own list.
int nameIndex(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}
} // namespace

void MeshSourceData::reset() {
    vertices.clear();
    vertexFloatCount = 0;
    partIndices.clear();
    partBoxes.clear();
    partCount = 0;
    attributes.clear();
    attributeCount = 0;
}

void MeshSourceDataList::reset() {
    for (auto& mesh : meshes)
        if (mesh) mesh->reset();
    meshes.clear();
}

const MaterialData* MaterialDataList::findMaterial(const std::string& id) const {
    // The result points into the vector, so it is valid only until the materials are changed or
    // cleared.
    for (const MaterialData& material : materials)
        if (material.id == id) return &material;
    return nullptr;
}

void ModelData::resetBones() {
    bones.clear();
    inverseBindPoses.clear();
}

void NodeData::clearAll() {
    id.clear();
    transform.setIdentity();
    parts.clear();
    children.clear();
}

void NodeDataSet::reset() {
    skeleton.clear();
    nodes.clear();
}

void SkinSourceData::reset() {
    skinBoneNames.clear();
    extraBoneNames.clear();
    inverseBindPoses.clear();
    skinBoneTransforms.clear();
    extraBoneTransforms.clear();
    boneChildren.clear();
    // 0 is a valid bone number, so -1 stands for no root.
    rootBoneIndex = -1;
}

int SkinSourceData::getSkinBoneIndex(const std::string& name) const { return nameIndex(skinBoneNames, name); }

int SkinSourceData::getBoneIndex(const std::string& name) const {
    const int skin = nameIndex(skinBoneNames, name);
    if (skin >= 0) return skin;
    const int extra = nameIndex(extraBoneNames, name);
    // Extra bones are numbered after the skin bones: with 3 skin bones, the extra bone at position
    // 1 is bone 4. Adding a skin bone later therefore shifts the number of each extra bone.
    return extra < 0 ? -1 : static_cast<int>(skinBoneNames.size()) + extra;
}

void SkinSourceData::addSkinBoneName(const std::string& name) {
    if (nameIndex(skinBoneNames, name) < 0) skinBoneNames.push_back(name);
}

void SkinSourceData::addExtraBoneName(const std::string& name) {
    // Only the extra list is searched, so a name may stand in both lists; getBoneIndex then gives
    // its skin number.
    if (nameIndex(extraBoneNames, name) < 0) extraBoneNames.push_back(name);
}

void Animation3DSourceData::reset() {
    translationKeys.clear();
    rotationKeys.clear();
    scaleKeys.clear();
    totalTime = 0;
}

} // namespace ge
