// ge::Mesh: holding what a part draws with, its material id and its box. Main thread only.
#include "3d/Mesh.h"

#include <GLES2/gl2.h>

#include "3d/MeshSkin.h"
#include "3d/MeshVertexData.h"
#include "3d/Skeleton3D.h"
#include "base/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace ge {

// Holds the inputs of one draw and keeps two derived things current: the draw command's material
// id and the box. Setters for index data, texture, program state and blend function refresh the
// command, while those for index data and skin recompute the box. Creation runs through the same
// setters, so a new mesh has its box at once, but its command waits until a texture and a program
// state arrive.
Mesh* Mesh::create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin) {
    auto* mesh = new Mesh();
    mesh->refreshMeshCommand();
    mesh->name = name;
    mesh->setIndexData(indexData);
    mesh->assignSkin(skin);
    mesh->autorelease();
    return mesh;
}

Mesh::~Mesh() = default;

void Mesh::setIndexData(MeshIndexData* value) {
    if (value == indexData) return;
    indexData = value;
    computeAABB();
    refreshMeshCommand();
}

void Mesh::assignSkin(MeshSkin* value) {
    if (value == skin) return;
    // The skin is not part of the material id, so only the box is recomputed; removing the skin
    // restores the unposed box.
    skin = value;
    computeAABB();
}

void Mesh::setTexture(Texture2D* value) {
    if (value == texture) return;
    texture = value;
    refreshMeshCommand();
}

void Mesh::setTexture(const std::string& path) {
    setTexture(Director::getInstance()->getTextureCache()->addImage(path));
}

void Mesh::setProgramState(GLProgramState* value) {
    if (value == programState) return;
    programState = value;
    refreshMeshCommand();
}

void Mesh::setBlendFunc(const BlendFunc& value) {
    if (value == blend) return;
    blend = value;
    refreshMeshCommand();
}

void Mesh::setVisible(bool value) {
    if (value == visible) return;
    visible = value;
    // Reached only on a real change, and skipped while no callback is set.
    if (visibilityCallback) visibilityCallback();
}

uint32_t Mesh::vertexBufferId() const {
    VertexBuffer* buffer = indexData ? indexData->getSharedVertexBuffer() : nullptr;
    return buffer ? buffer->getVBO() : 0;
}

uint32_t Mesh::indexBufferId() const {
    IndexBuffer* buffer = indexData ? indexData->getIndexBuffer() : nullptr;
    return buffer ? buffer->getVBO() : 0;
}

uint32_t Mesh::primitiveType() const { return indexData ? indexData->getPrimitiveType() : GL_TRIANGLES; }

int64_t Mesh::indexCount() const {
    IndexBuffer* buffer = indexData ? indexData->getIndexBuffer() : nullptr;
    return buffer ? buffer->getIndexNumber() : 0;
}

uint32_t Mesh::indexFormat() const { return GL_UNSIGNED_SHORT; }

void Mesh::refreshMeshCommand() {
    if (!programState || !indexData || !texture) return;
    // The id is built from these five values, so a change to any of them has to come back through
    // here.
    meshCommand.computeMaterialId(texture->getName(), programState, vertexBufferId(), indexBufferId(), blend);
    meshCommand.setCullFaceEnabled(true);
    meshCommand.setDepthTestEnabled(true);
}

void Mesh::computeAABB() {
    // Without index data the previous box stays.
    if (!indexData) return;
    // Starting again from the index data's own box keeps repeated calls from stacking transforms.
    box = indexData->getAABB();
    // The climb from bone 0 stops at the first parent outside the skin, because only the skin's
    // bones have an inverse bind pose here. A missing first bone leaves the box unposed.
    Bone3D* bone = skin ? skin->getBoneByIndex(0) : nullptr;
    if (!bone) return;
    while (bone->getParent() && skin->getBoneIndex(bone->getParent()) >= 0) bone = bone->getParent();
    box.transform(bone->getWorldMatrix() * skin->getInverseBindPose(bone));
}

} // namespace ge
