// ge::Sprite3D: the node that shows a 3D model (.obj, .c3b, .c3t): meshes, a skeleton with
// skins, child sprites, plain child nodes and bone attach nodes built from the model records,
// with the built-in program chosen per vertex layout and one mesh draw command per visible mesh
// each frame. ge::Sprite3DModelCache keeps every model loaded, so a path is read once. Main
// thread only; loading is synchronous.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "2d/node/Node.h"
#include "3d/AABB.h"
#include "3d/Mesh.h"
#include "3d/MeshVertexData.h"
#include "base/Protocols.h"
#include "base/RefPtr.h"
#include "base/Vector.h"

namespace ge {

class AttachNode;
class GLProgramState;
class Mesh;
class MeshIndexData;
class MeshVertexData;
class ModelData;
class NodeData;
class Skeleton3D;
class Texture2D;
struct MaterialDataList;
struct MeshSourceDataList;
struct NodeDataSet;

class Sprite3D : public Node, public BlendProtocol {
public:
    // Attribute names by vertex attribute semantic (0 position ... 8 blend index).
    static const char* const vertexAttribNames[9];

    // Null for a path that does not end in .obj, .c3b or .c3t (any case) or a model that fails
    // to load. The content size is the size of the bounding box.
    static Sprite3D* create(const std::string& modelPath);
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);

    // Empties the sprite, then builds it from the model cache or from the file.
    bool initWithModelFile(const std::string& path);

    // Every mesh of this sprite (not of its child sprites) gets the texture, even none.
    void setTexture(const std::string& texturePath);
    void setTexture(Texture2D* texture);

    Mesh* getMesh() const;
    size_t getMeshCount() const { return meshes.size(); }
    // Null outside 0 to count - 1.
    Mesh* getMeshByIndex(int index) const;
    // The first mesh of that name.
    Mesh* getMeshByName(const std::string& name) const;
    Skeleton3D* getSkeleton() const { return skeleton; }

    // The node following the bone, made (and added as a child) on the first call; null without
    // a skeleton or without a bone of that name.
    AttachNode* getAttachNode(const std::string& boneName);
    void removeAttachNode(const std::string& boneName);
    void removeAllAttachNode();

    // The meshes are told only when the value changes.
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return blend; }
    void setCullFace(uint32_t face);
    void setCullFaceEnabled(bool enabled);
    void setLightMask(uint32_t mask) { lightMask = mask; }
    uint32_t getLightMask() const { return lightMask; }

    // Every mesh shares the node's program state.
    void setGLProgramState(GLProgramState* state) override;
    void setGLProgram(GLProgram* program) override;

    // World-space box of the visible meshes, recomputed when the node-to-world transform or a
    // mesh's visibility changed.
    const AABB& getAABB() const;
    Rect getBoundingBox() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite3D();
    ~Sprite3D() override;

    bool loadFromModelCache(const std::string& path);
    bool loadObjModel(const std::string& path);
    bool loadBundleModel(const std::string& path);
    // Builds the sprite from freshly read records and caches them under the path.
    bool finishLoad(const std::string& path, std::unique_ptr<NodeDataSet> nodes, MeshSourceDataList& meshRecords,
                    std::unique_ptr<MaterialDataList> materials);
    void buildFromModelData(const NodeDataSet& nodes, const MeshSourceDataList& meshRecords,
                            const MaterialDataList& materials);
    void buildSkeletonAndNodes(const NodeDataSet& nodes, const MaterialDataList& materials);
    // The parent may be null: what is made for the record is then attached to nothing.
    void buildNodeTree(const NodeData& record, Node* parent, const MaterialDataList& materials, bool singleSprite);
    // Null when the part's mesh part id names no index data.
    Sprite3D* createChildSpriteForModel(const NodeData& record, const ModelData& part,
                                        const MaterialDataList& materials);
    void attachBoneModels(const NodeData& record, const MaterialDataList& materials);
    void rebuildProgramStates(bool useLight);
    MeshIndexData* findMeshIndexData(const std::string& id) const;
    void markAABBDirty() { aabbDirty = true; }
    // Drops the meshes, the vertex data, the skeleton and the attach nodes.
    void clearModel();

    RefPtr<Skeleton3D> skeleton;
    Vector<MeshVertexData*> vertexDatas;
    std::unordered_map<std::string, AttachNode*> attachNodes;  // children of this sprite
    BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Vector<Mesh*> meshes;
    mutable AABB aabb;
    mutable Mat4 aabbTransform;
    mutable bool aabbDirty = true;
    uint32_t lightMask = 0xFFFFFFFFu;
    bool programsUseLight = false;
};

class Sprite3DModelCache {
public:
    // What the first load of a path left for the next sprites of it.
    struct Entry {
        Entry();
        ~Entry();
        Vector<MeshVertexData*> vertexDatas;
        Vector<GLProgramState*> programStates;  // each mesh's, in mesh order, right after the load
        std::unique_ptr<NodeDataSet> nodes;
        std::unique_ptr<MaterialDataList> materials;
    };

    static Sprite3DModelCache* getInstance();

    // Keyed by the path exactly as the caller gave it.
    Entry* findModel(const std::string& path) const;
    // False, and nothing changes, when the path is already cached.
    bool addModel(const std::string& path, std::unique_ptr<Entry> entry);

private:
    Sprite3DModelCache();
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries;
};

} // namespace ge
