// ge::Sprite3D and ge::Sprite3DModelCache: loading a model (from the cache or the file), building
// meshes, skins, child sprites and nodes from its records, choosing programs, drawing and the
// world box. Main thread only.
// Sections: Creating and loading; Programs; Meshes, attach nodes, blending; Box and drawing; Model
// cache.
#include "3d/Sprite3D.h"

#include <GLES2/gl2.h>

#include <cctype>
#include <cstring>
#include <unordered_map>

#include "2d/node/Camera.h"
#include "2d/node/Scene.h"
#include "3d/AttachNode.h"
#include "3d/Bundle3D.h"
#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/ModelDataRecords.h"
#include "3d/Skeleton3D.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace ge {

namespace {

constexpr int kUsageDiffuse = 2;
constexpr int kUsageTransparency = 9;
// Must equal the length of Sprite3D::vertexAttribNames: rebuildProgramStates tests a semantic
// against this bound before it indexes that array, so 0 to 8 pass and 9 is refused.
constexpr int kVertexAttribNameCount = 9;

// The result points into the material's own texture list, so it holds only while that list is left
// unchanged. With several textures of one usage the first in list order wins.
const MaterialTexture* sprite3DFirstTexture(const MaterialData& material, int usage) {
    for (const MaterialTexture& texture : material.textures) {
        if (texture.usage == usage) return &texture;
    }
    return nullptr;
}

// A part's texture: with an empty material id the first material's first diffuse texture as it
// loads; otherwise its own material's first diffuse texture with that texture's wrap modes, and
// the mesh is transparent when the material has a transparency texture.
void sprite3DChooseTexture(Mesh* mesh, const ModelData& part, const MaterialDataList& materials) {
    // With no materials loaded this test fails even for an empty id, and the lookup by id below
    // decides instead. Once inside, the function returns even when the first material has no
    // diffuse texture, and the transparency flag is not touched.
    if (part.materialId.empty() && !materials.materials.empty()) {
        if (const MaterialTexture* diffuse = sprite3DFirstTexture(materials.materials.front(), kUsageDiffuse)) {
            mesh->setTexture(diffuse->fileName);
        }
        return;
    }
    const MaterialData* material = materials.findMaterial(part.materialId);
    if (!material) return;
    const MaterialTexture* diffuse = sprite3DFirstTexture(*material, kUsageDiffuse);
    if (!diffuse) return;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(diffuse->fileName);
    // A failed image load leaves the mesh as it was, with neither a texture nor the transparency
    // flag set here.
    if (!texture) return;
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, diffuse->wrapS, diffuse->wrapT});
    mesh->setTexture(texture);
    mesh->setTransparent(sprite3DFirstTexture(*material, kUsageTransparency) != nullptr);
}

// Texture coordinates decide first: without them the other two flags are not looked at. For
// example, texture and skinned without litNormal gives SHADER_3D_SKINPOSITION_TEXTURE.
const char* sprite3DProgramName(bool texture, bool skinned, bool litNormal) {
    if (!texture) return GLProgram::SHADER_3D_POSITION;
    if (skinned) {
        return litNormal ? GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE : GLProgram::SHADER_3D_SKINPOSITION_TEXTURE;
    }
    return litNormal ? GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE : GLProgram::SHADER_3D_POSITION_TEXTURE;
}

// A light counts when its flag shares at least one bit with the mask: flag 2 matches mask
// 0xFFFFFFFF or 3, but not mask 1. The cast relies on the scene's light list holding nothing but
// BaseLight nodes. Without a running scene the answer is false, so the unlit programs are used.
bool sprite3DSceneHasLightFor(uint32_t lightMask) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    for (Node* node : scene->getLights()) {
        if (static_cast<BaseLight*>(node)->getLightFlag() & lightMask) return true;
    }
    return false;
}

} // namespace

// The position in this array is the attribute's semantic number, so the order must not change:
// semantic 6 feeds a_normal and semantic 8 feeds a_blendIndex. A new name also needs the bound
// kVertexAttribNameCount and the size in the header raised.
const char* const Sprite3D::vertexAttribNames[9] = {
    "a_position", "a_color", "a_texCoord", "a_texCoord1", "a_texCoord2",
    "a_texCoord3", "a_normal", "a_blendWeight", "a_blendIndex",
};

// [SECTION] Creating and loading

Sprite3D* Sprite3D::create(const std::string& modelPath) {
    auto* sprite = new Sprite3D();
    if (!sprite->initWithModelFile(modelPath)) {
        // Not yet autoreleased at this point, so the failed sprite is deleted directly.
        delete sprite;
        return nullptr;
    }
    // Taken only after the load, since the box is computed from the meshes the load created.
    sprite->contentSize = sprite->getBoundingBox().size;
    sprite->autorelease();
    return sprite;
}

// The given texture replaces whatever the model's materials chose, but only on this sprite's own
// meshes; child sprites keep theirs.
Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath) {
    Sprite3D* sprite = create(modelPath);
    if (sprite) sprite->setTexture(texturePath);
    return sprite;
}

Sprite3D::Sprite3D() = default;

Sprite3D::~Sprite3D() { clearModel(); }

// Runs in the destructor, before each load and after a failed one, so it has to cope with a sprite
// that is empty or only partly built.
void Sprite3D::clearModel() {
    // A mesh kept elsewhere must not call back into a sprite that let it go.
    for (Mesh* mesh : meshes) mesh->setVisibilityCallback(nullptr);
    meshes.clear();
    vertexDatas.clear();
    skeleton.reset();
    removeAllAttachNode();
    // A model from the cache comes with its unlit program states.
    programsUseLight = false;
}

bool Sprite3D::initWithModelFile(const std::string& path) {
    clearModel();
    // A cached model needs neither the ending check nor a load budget, because no file is read for
    // it.
    if (loadFromModelCache(path)) return true;
    // Keeps the subtraction below from wrapping around for a path shorter than an ending.
    if (path.size() < 4) return false;
    std::string ending = path.substr(path.size() - 4);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127. "Hero.C3B" thus ends in ".c3b".
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The model, its material libraries and its textures are one load.
    LoadBudget::Scope load(path);
    bool loaded = false;
    if (ending == ".obj") loaded = loadObjModel(path);
    else if (ending == ".c3b" || ending == ".c3t") loaded = loadBundleModel(path);
    // A load that succeeded but went over its budget is dropped like a failed one, so the caller
    // gets either a whole model or an empty sprite.
    if (!loaded || load.exceeded()) {
        clearModel();
        return false;
    }
    return true;
}

namespace {

// What the meshes of a model hold once built: their vertices and their parts' indices.
bool chargeModel(const MeshSourceDataList& meshRecords) {
    size_t bytes = 0, parts = 0;
    // Example: one record with 300 floats and two parts of 60 and 30 indices adds 1200 + 120 + 60
    // = 1380 bytes and 3 objects, one for each part and one for the record itself.
    for (const std::unique_ptr<MeshSourceData>& record : meshRecords.meshes) {
        if (!record) continue;
        bytes += record->vertices.size() * sizeof(float);
        for (const std::vector<uint16_t>& indices : record->partIndices) bytes += indices.size() * sizeof(uint16_t);
        parts += record->partIndices.size() + 1;
    }
    return LoadBudget::chargeObjects(parts) && LoadBudget::admitBytes(bytes);
}

} // namespace

// Shares the cached vertex data but builds a new skeleton, meshes and nodes from the kept records,
// so each sprite can be posed on its own.
bool Sprite3D::loadFromModelCache(const std::string& path) {
    Sprite3DModelCache::Entry* entry = Sprite3DModelCache::getInstance()->findModel(path);
    if (!entry) return false;
    // Has to come before the nodes are built, because their parts look up index data by id in
    // vertexDatas.
    for (MeshVertexData* data : entry->vertexDatas) vertexDatas.pushBack(data);
    buildSkeletonAndNodes(*entry->nodes, *entry->materials);
    // States are matched to meshes by position. This works because the same records are walked in
    // the same order as in the first load; changing the order in buildNodeTree changes both sides
    // together. Child sprites choose their own states in createChildSpriteForModel.
    for (size_t i = 0; i < meshes.size() && i < entry->programStates.size(); ++i) {
        meshes.at(i)->setProgramState(entry->programStates.at(i));
    }
    return true;
}

bool Sprite3D::loadObjModel(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    MeshSourceDataList meshRecords;
    auto materials = std::make_unique<MaterialDataList>();
    auto nodes = std::make_unique<NodeDataSet>();
    const bool converted = Bundle3D::convertObjFile(&meshRecords, materials.get(), nodes.get(), fullPath, nullptr);
    // The budget is charged after the conversion but before finishLoad creates any mesh or vertex
    // data from the records.
    if (!converted || !chargeModel(meshRecords)) {
        meshRecords.reset();
        return false;
    }
    return finishLoad(path, std::move(nodes), meshRecords, std::move(materials));
}

bool Sprite3D::loadBundleModel(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    Bundle3D* bundle = Bundle3D::getInstance();
    if (!bundle->loadFile(fullPath)) return false;
    MeshSourceDataList meshRecords;
    auto materials = std::make_unique<MaterialDataList>();
    auto nodes = std::make_unique<NodeDataSet>();
    // The steps run left to right and stop at the first failure, so a model too big for the budget
    // is refused before its materials and nodes are read.
    if (!bundle->readMeshes(&meshRecords) || !chargeModel(meshRecords) || !bundle->readMaterials(materials.get()) ||
        !bundle->readNodes(nodes.get())) {
        meshRecords.reset();
        return false;
    }
    return finishLoad(path, std::move(nodes), meshRecords, std::move(materials));
}

bool Sprite3D::finishLoad(const std::string& path, std::unique_ptr<NodeDataSet> nodes,
                          MeshSourceDataList& meshRecords, std::unique_ptr<MaterialDataList> materials) {
    // Building comes first because the cache entry is filled from its results: the vertex data and
    // the state of each mesh.
    buildFromModelData(*nodes, meshRecords, *materials);
    // The raw vertex and index records are dropped here, as later sprites of this path start from
    // the cached vertex data instead.
    meshRecords.reset();
    // A model whose textures took the load past its budget is not kept.
    if (LoadBudget::exhausted()) return false;
    auto entry = std::make_unique<Sprite3DModelCache::Entry>();
    entry->vertexDatas = vertexDatas;
    for (Mesh* mesh : meshes) entry->programStates.pushBack(mesh->getGLProgramState());
    // The records may be moved only now, since the build above reads them through references.
    entry->nodes = std::move(nodes);
    entry->materials = std::move(materials);
    Sprite3DModelCache::getInstance()->addModel(path, std::move(entry));
    return true;
}

void Sprite3D::buildFromModelData(const NodeDataSet& nodes, const MeshSourceDataList& meshRecords,
                                  const MaterialDataList& materials) {
    for (const std::unique_ptr<MeshSourceData>& record : meshRecords.meshes) {
        if (record) vertexDatas.pushBack(MeshVertexData::create(*record));
    }
    buildSkeletonAndNodes(nodes, materials);
    // Comes last: the states are chosen per vertex data and then handed to the meshes, so both
    // must exist. Starting unlit agrees with what the cache entry stores.
    rebuildProgramStates(false);
}

void Sprite3D::buildSkeletonAndNodes(const NodeDataSet& nodes, const MaterialDataList& materials) {
    bool anyRoot = false;
    for (const std::unique_ptr<NodeData>& root : nodes.skeleton) anyRoot = anyRoot || root;
    // The skeleton is made before the node trees because parts with bones bind their skins to it
    // while they are built. A list holding only null roots makes no skeleton.
    if (anyRoot) skeleton = Skeleton3D::create(nodes.skeleton);
    // With exactly one top-level record its meshes go straight into this sprite. With two or more,
    // each part without bones becomes a child sprite that carries its record's transform.
    const bool singleSprite = nodes.nodes.size() == 1;
    for (const std::unique_ptr<NodeData>& node : nodes.nodes) {
        if (node) buildNodeTree(*node, this, materials, singleSprite);
    }
    // Models that hang on bones come after the skeleton, because their attach nodes are found
    // through its bone names.
    for (const std::unique_ptr<NodeData>& root : nodes.skeleton) {
        if (root) attachBoneModels(*root, materials);
    }
}

void Sprite3D::buildNodeTree(const NodeData& record, Node* parent, const MaterialDataList& materials,
                             bool singleSprite) {
    Node* created = nullptr;
    for (const std::unique_ptr<ModelData>& part : record.parts) {
        if (!part) continue;
        // A part with bones stays in this sprite even when the model has several nodes, since its
        // skin uses this sprite's skeleton and a child sprite has none.
        if (part->bones.empty() && !singleSprite) {
            created = createChildSpriteForModel(record, *part, materials);
            if (parent && created) parent->addChild(created);
            continue;
        }
        MeshIndexData* indexData = findMeshIndexData(part->meshPartId);
        if (!indexData) {
            logWarning("Sprite3D: node \"%s\" names a mesh part \"%s\" the model lacks; the part is left out",
                record.id.c_str(), part->meshPartId.c_str());
            continue;
        }
        // The mesh is named after the node record, not the mesh part. Parts of one record
        // therefore share a name, and getMeshByName returns the first of them.
        Mesh* mesh = Mesh::create(record.id, indexData, nullptr);
        meshes.pushBack(mesh);
        if (skeleton && !part->bones.empty()) {
            mesh->assignSkin(MeshSkin::create(skeleton, part->bones, part->inverseBindPoses));
        }
        // The callback holds a bare pointer to this sprite, so it must be taken off before the
        // sprite goes away; clearModel does that. It makes getAABB recompute after a mesh is shown
        // or hidden.
        mesh->setVisibilityCallback([this] { markAABBDirty(); });
        sprite3DChooseTexture(mesh, *part, materials);
    }
    // A record without parts still becomes a plain node, so its transform applies to the children
    // built below it.
    if (record.parts.empty()) {
        created = Node::create();
        created->setName(record.id);
        created->setAdditionalTransform(&record.transform);
        if (parent) parent->addChild(created);
    }
    for (const std::unique_ptr<NodeData>& child : record.children) {
        if (child) buildNodeTree(*child, created, materials, singleSprite);
    }
}

// Builds a sprite with one mesh and no skeleton directly from the records, without going through
// the cache or a file. The caller adds it to a parent.
Sprite3D* Sprite3D::createChildSpriteForModel(const NodeData& record, const ModelData& part,
                                              const MaterialDataList& materials) {
    MeshIndexData* indexData = findMeshIndexData(part.meshPartId);
    if (!indexData) {
        logWarning("Sprite3D: node \"%s\" names a mesh part \"%s\" the model lacks; the part is left out",
            record.id.c_str(), part.meshPartId.c_str());
        return nullptr;
    }
    auto* child = new Sprite3D();
    child->setName(record.id);
    Mesh* mesh = Mesh::create(record.id, indexData, nullptr);
    sprite3DChooseTexture(mesh, part, materials);
    child->setAdditionalTransform(&record.transform);
    // The child lists only the vertex data its mesh draws from. This and the mesh must be in place
    // before rebuildProgramStates, which walks both lists.
    child->vertexDatas.pushBack(indexData->getMeshVertexData());
    child->meshes.pushBack(mesh);
    child->autorelease();
    child->rebuildProgramStates(false);
    return child;
}

void Sprite3D::attachBoneModels(const NodeData& record, const MaterialDataList& materials) {
    for (const std::unique_ptr<ModelData>& part : record.parts) {
        if (!part) continue;
        // Several parts on one bone share a single attach node, because getAttachNode returns the
        // one made for the first part. Bones whose records have no parts get none here.
        AttachNode* attach = getAttachNode(record.id);
        if (!attach) continue;
        if (Sprite3D* model = createChildSpriteForModel(record, *part, materials)) attach->addChild(model);
    }
    for (const std::unique_ptr<NodeData>& child : record.children) {
        if (child) attachBoneModels(*child, materials);
    }
}

// [SECTION] Programs

void Sprite3D::rebuildProgramStates(bool useLight) {
    // Remembered so that draw rebuilds the states only when the presence of a matching light
    // changes, not every frame.
    programsUseLight = useLight;
    // One state per vertex data: meshes that draw from the same vertex data end up sharing it.
    std::unordered_map<MeshVertexData*, GLProgramState*> chosen;
    for (MeshVertexData* data : vertexDatas) {
        const bool texture = data->hasAttribute(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        const bool skinned = data->hasAttribute(GLProgram::VERTEX_ATTRIB_BLEND_INDEX) &&
                             data->hasAttribute(GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT);
        // Normals count only when there is light to use them, so a model with normals still gets
        // an unlit program in an unlit scene.
        const bool litNormal = data->hasAttribute(GLProgram::VERTEX_ATTRIB_NORMAL) && useLight;
        GLProgram* program =
            GLProgramCache::getInstance()->getGLProgram(sprite3DProgramName(texture, skinned, litNormal));
        GLProgramState* state = GLProgramState::create(program);
        // Vertex data without a state gets no entry, so its meshes keep the state they had.
        if (!state) continue;
        const int stride = data->getVertexBuffer() ? data->getVertexBuffer()->getSizePerVertex() : 0;
        // Attributes are interleaved in list order, so each offset is the sum of the sizes before
        // it. Position, normal and texture coordinates of 12, 12 and 8 bytes lie at offsets 0, 12
        // and 24.
        uintptr_t offset = 0;
        for (const MeshAttribute& attribute : data->getAttributes()) {
            // An attribute of an unknown semantic has no name to feed; its bytes are skipped.
            if (attribute.semantic >= 0 && attribute.semantic < kVertexAttribNameCount) {
                state->setVertexAttribPointer(vertexAttribNames[attribute.semantic], attribute.componentCount,
                                              attribute.type, false, stride, reinterpret_cast<const void*>(offset));
            }
            offset += static_cast<uintptr_t>(attribute.byteSize);
        }
        chosen[data] = state;
    }
    for (Mesh* mesh : meshes) {
        MeshIndexData* indexData = mesh->getMeshIndexData();
        auto it = chosen.find(indexData ? indexData->getMeshVertexData() : nullptr);
        if (it != chosen.end()) mesh->setProgramState(it->second);
    }
}

void Sprite3D::setGLProgramState(GLProgramState* state) {
    Node::setGLProgramState(state);
    for (Mesh* mesh : meshes) mesh->setProgramState(state);
}

void Sprite3D::setGLProgram(GLProgram* program) {
    Node::setGLProgram(program);
    // The base class takes the program first; the state read back from the node then goes to every
    // mesh through the override above.
    setGLProgramState(getGLProgramState());
}

// [SECTION] Meshes, attach nodes, blending

void Sprite3D::setTexture(const std::string& texturePath) {
    // When the image cannot be loaded the null texture is passed on, which takes the current
    // texture off every mesh.
    setTexture(Director::getInstance()->getTextureCache()->addImage(texturePath));
}

void Sprite3D::setTexture(Texture2D* texture) {
    for (Mesh* mesh : meshes) mesh->setTexture(texture);
}

Mesh* Sprite3D::getMesh() const { return meshes.empty() ? nullptr : meshes.front(); }

Mesh* Sprite3D::getMeshByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= meshes.size()) return nullptr;
    return meshes.at(static_cast<size_t>(index));
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const {
    for (Mesh* mesh : meshes) {
        if (mesh->getName() == name) return mesh;
    }
    return nullptr;
}

// Searches in load order, so when two vertex data hold the same part id the earlier one wins.
MeshIndexData* Sprite3D::findMeshIndexData(const std::string& id) const {
    for (MeshVertexData* data : vertexDatas) {
        if (MeshIndexData* indexData = data->findIndexData(id)) return indexData;
    }
    return nullptr;
}

AttachNode* Sprite3D::getAttachNode(const std::string& boneName) {
    auto it = attachNodes.find(boneName);
    if (it != attachNodes.end()) return it->second;
    if (!skeleton) return nullptr;
    Bone3D* bone = skeleton->getBoneByName(boneName);
    if (!bone) return nullptr;
    AttachNode* attach = AttachNode::create(bone);
    addChild(attach);
    // The map holds a bare pointer and the child list keeps the node alive. Attach nodes should
    // therefore leave through removeAttachNode or removeAllAttachNode, which drop the child and
    // the map entry together.
    attachNodes[boneName] = attach;
    return attach;
}

void Sprite3D::removeAttachNode(const std::string& boneName) {
    auto it = attachNodes.find(boneName);
    if (it == attachNodes.end()) return;
    removeChild(it->second, true);
    attachNodes.erase(it);
}

void Sprite3D::removeAllAttachNode() {
    for (auto& entry : attachNodes) removeChild(entry.second, true);
    attachNodes.clear();
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc) {
    if (blendFunc == blend) return;
    blend = blendFunc;
    for (Mesh* mesh : meshes) mesh->setBlendFunc(blendFunc);
}

void Sprite3D::setCullFace(uint32_t face) {
    for (Mesh* mesh : meshes) mesh->getMeshCommand().setCullFace(face);
}

void Sprite3D::setCullFaceEnabled(bool enabled) {
    for (Mesh* mesh : meshes) mesh->getMeshCommand().setCullFaceEnabled(enabled);
}

// [SECTION] Box and drawing

const AABB& Sprite3D::getAABB() const {
    const Mat4 world = getNodeToWorldTransform();
    // The bytes of the matrices are compared, so any change counts, however small. A difference in
    // representation only, such as 0 against -0, merely costs one more computation.
    if (aabbDirty || std::memcmp(world.m, aabbTransform.m, sizeof(world.m)) != 0) {
        aabb.reset();
        for (Mesh* mesh : meshes) {
            if (mesh->isVisible()) aabb.enclose(mesh->getAABB());
        }
        // The mesh boxes are merged in the sprite's own space and the result is transformed once,
        // so this must follow the loop. Only this sprite's meshes count, not those of child
        // sprites.
        aabb.transform(world);
        aabbTransform = world;
        aabbDirty = false;
    }
    return aabb;
}

// Drops the depth of the world box. A box from (-1, 0, -2) to (3, 5, 2) gives a rectangle at (-1,
// 0) of size 4 by 5.
Rect Sprite3D::getBoundingBox() const {
    const AABB& box = getAABB();
    return Rect(box._min.x, box._min.y, box._max.x - box._min.x, box._max.y - box._min.y);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    // Bones come first, since the matrix palettes computed below depend on their world matrices.
    if (skeleton) skeleton->updateBoneMatrix();
    const Color3B& color = getDisplayedColor();
    const float alpha = getDisplayedOpacity() / 255.0f;
    const Vec4 displayColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, alpha);

    // Checked on every draw because lights can join or leave the scene, and the mask can change,
    // at any time.
    const bool useLight = sprite3DSceneHasLightFor(lightMask);
    if (useLight != programsUseLight) rebuildProgramStates(useLight);

    const Camera* camera = Camera::getVisitingCamera();
    for (Mesh* mesh : meshes) {
        if (!mesh->isVisible()) continue;
        // Never hand GL a draw without buffers or program.
        if (!mesh->vertexBufferId() || !mesh->indexBufferId() || !mesh->getGLProgramState()) continue;
        Texture2D* texture = mesh->getTexture();
        // Texture name 0 stands for no texture; GL never generates it for a real one.
        const uint32_t textureId = texture ? texture->getName() : 0;
        float globalOrder = getGlobalZOrder();
        // A faded sprite makes all its meshes transparent, whatever their materials say: opacity
        // 255 gives alpha 1, while 254 is already below it.
        const bool transparent = mesh->isTransparent() || alpha < 1.0f;
        if (transparent && camera) {
            // Transparent meshes sort by their depth in view space.
            const float* v = camera->getViewMatrix().m;
            const float* t = transform.m;
            // Elements 2, 6, 10 and 14 are the third row of the column-major view matrix, and 12
            // to 14 of the transform are the sprite's position. A camera at z = 10 looking down -z
            // has v[10] = 1 and v[14] = -10, so a sprite at z = 0 gets 10 and one at z = -5 gets
            // 15: farther means larger. All transparent meshes of one sprite share this value.
            globalOrder = -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
        }
        // The command belongs to the mesh and is refilled on each draw, so the pointer given to
        // the renderer stays valid after this function returns, as long as the mesh lives.
        MeshCommand& command = mesh->getMeshCommand();
        command.init(globalOrder, textureId, mesh->getGLProgramState(), blend, mesh->vertexBufferId(),
                     mesh->indexBufferId(), mesh->primitiveType(), mesh->indexFormat(), mesh->indexCount(),
                     transform);
        command.setLightMask(lightMask);
        if (MeshSkin* skin = mesh->getSkin()) {
            command.setMatrixPalette(skin->computeMatrixPalette());
            command.setMatrixPaletteSize(skin->paletteRowCount());
        }
        command.setDisplayColor(displayColor);
        command.setTransparent(transparent);
        renderer->addCommand(&command);
    }
}

// [SECTION] Model cache

Sprite3DModelCache::Entry::Entry() = default;
// Defined here because the header only forward declares NodeDataSet and MaterialDataList, and
// unique_ptr needs the complete types to delete them.
Sprite3DModelCache::Entry::~Entry() = default;

Sprite3DModelCache::Sprite3DModelCache() { entries.max_load_factor(1.0f); }

Sprite3DModelCache* Sprite3DModelCache::getInstance() {
    // Never deleted, so cached models stay until the process ends and no destructor touches them
    // during exit.
    static Sprite3DModelCache* instance = new Sprite3DModelCache();
    return instance;
}

namespace {

// Every spelling of one model file is one entry.
std::string modelKey(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    const std::string key = files ? fileCacheKey(files->fullPathForFilename(path)) : std::string();
    // An empty key falls back to the path as given, so models without a resolved key do not all
    // land in one entry.
    return key.empty() ? path : key;
}

} // namespace

// The cache keeps ownership. Entries sit behind unique_ptr and none is ever erased, so the pointer
// stays valid when the table grows.
Sprite3DModelCache::Entry* Sprite3DModelCache::findModel(const std::string& path) const {
    auto it = entries.find(modelKey(path));
    return it == entries.end() ? nullptr : it->second.get();
}

bool Sprite3DModelCache::addModel(const std::string& path, std::unique_ptr<Entry> entry) {
    const std::string key = modelKey(path);
    // The first entry stays, so pointers from findModel remain good; the refused one is destroyed
    // with the parameter.
    if (entries.count(key)) return false;
    entries.emplace(key, std::move(entry));
    return true;
}

} // namespace ge
