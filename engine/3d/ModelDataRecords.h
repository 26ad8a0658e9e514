// The plain records a model travels in from the model file reader to the 3D sprite, the mesh
// vertex data and the 3D animation: meshes, materials, nodes, skins and animation keys. They
// only empty themselves and look names up. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "3d/AABB.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace ge {

// One attribute of an interleaved vertex.
struct MeshAttribute {
    int32_t componentCount = 0;
    uint32_t type = 0;      // GL component type, e.g. GL_FLOAT
    int32_t semantic = 0;   // vertex attribute semantic; -1 for an unrecognised name
    int32_t byteSize = 0;   // always componentCount * 4, whatever the type
};

// One mesh: interleaved vertices and its parts (sub-meshes).
struct MeshSourceData {
    std::vector<float> vertices;
    int32_t vertexFloatCount = 0;
    std::vector<std::vector<uint16_t>> partIndices;
    std::vector<std::string> partIds;  // empty in the layouts whose parts have no id
    std::vector<AABB> partBoxes;
    int32_t partCount = 0;
    std::vector<MeshAttribute> attributes;
    int32_t attributeCount = 0;

    // Keeps the part ids.
    void reset();
};

struct MeshSourceDataList {
    std::vector<std::unique_ptr<MeshSourceData>> meshes;
    void reset();
};

struct MaterialTexture {
    std::string id;
    std::string fileName;  // the model's directory followed by the name in the file
    int32_t usage = 0;     // 0 unrecognised, 1 none, 2 diffuse ... 10 reflection
    uint32_t wrapS = 0;    // GL_REPEAT, GL_CLAMP_TO_EDGE or 0
    uint32_t wrapT = 0;
};

struct MaterialData {
    std::vector<MaterialTexture> textures;
    std::string id;
};

struct MaterialDataList {
    std::vector<MaterialData> materials;
    void reset() { materials.clear(); }
    // The first material of that id, or null.
    const MaterialData* findMaterial(const std::string& id) const;
};

// One part of a node: which mesh part it draws with which material, and its bone palette.
class ModelData {
public:
    virtual ~ModelData() { resetBones(); }
    // Keeps both ids.
    virtual void reset() { resetBones(); }

    std::string meshPartId;
    std::string materialId;
    std::vector<std::string> bones;
    std::vector<Mat4> inverseBindPoses;

private:
    void resetBones();
};

// One node of the model hierarchy; owns its parts and children, so deleting a root deletes its
// subtree.
class NodeData {
public:
    virtual ~NodeData() { clearAll(); }
    virtual void reset() { clearAll(); }

    std::string id;
    Mat4 transform;  // relative to the parent
    std::vector<std::unique_ptr<ModelData>> parts;
    std::vector<std::unique_ptr<NodeData>> children;

private:
    void clearAll();
};

// Either list may hold null entries where a node failed to read; users skip them.
struct NodeDataSet {
    std::vector<std::unique_ptr<NodeData>> skeleton;  // roots of skeleton hierarchies
    std::vector<std::unique_ptr<NodeData>> nodes;     // model nodes
    void reset();
};

// The skin and the bone hierarchy around it. Bones are numbered together: skin bone i is i,
// extra bone j is (number of skin bones) + j.
struct SkinSourceData {
    std::vector<std::string> skinBoneNames;
    std::vector<std::string> extraBoneNames;  // hierarchy bones that deform nothing
    std::vector<Mat4> inverseBindPoses;       // parallel to the skin bone names
    std::vector<Mat4> skinBoneTransforms;     // parallel to the skin bone names
    std::vector<Mat4> extraBoneTransforms;    // in the order read
    std::map<int, std::vector<int>> boneChildren;
    int rootBoneIndex = -1;

    void reset();
    int getSkinBoneIndex(const std::string& name) const;
    // Among the skin bones first, then the extra bones; -1 when absent.
    int getBoneIndex(const std::string& name) const;
    void addSkinBoneName(const std::string& name);
    void addExtraBoneName(const std::string& name);
};

// The keys of one animation; key times are fractions of its length, from 0 to 1.
struct Animation3DSourceData {
    struct VectorKey {
        float time = 0;
        Vec3 value;
    };
    struct RotationKey {
        float time = 0;
        Quaternion value;
    };
    // Ordered by the bones' names, byte by byte; keys in file order.
    std::map<std::string, std::vector<VectorKey>> translationKeys;
    std::map<std::string, std::vector<RotationKey>> rotationKeys;
    std::map<std::string, std::vector<VectorKey>> scaleKeys;
    float totalTime = 0;  // seconds

    void reset();
};

} // namespace ge
