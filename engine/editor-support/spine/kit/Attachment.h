// The skeleton kit's attachments: what a slot shows. Regions are quads placed in their bone's
// space, meshes are triangles with vertices in their bone's space, skinned meshes weigh each
// vertex over several bones, bounding boxes are outlines that are never drawn. The renderer
// object of a drawable attachment is its atlas region (null when the atlas lacks it).
// Main thread only.
#pragma once

#include <string>
#include <vector>

struct spBone;
struct spSlot;
struct spAtlasRegion;

enum spAttachmentType {
    SP_ATTACHMENT_REGION,
    SP_ATTACHMENT_BOUNDING_BOX,
    SP_ATTACHMENT_MESH,
    SP_ATTACHMENT_SKINNED_MESH,
};

struct spAttachment {
    std::string name;
    spAttachmentType type;
    virtual ~spAttachment() = default;

protected:
    spAttachment(const std::string& attachmentName, spAttachmentType kind) : name(attachmentName), type(kind) {}
};

// Corners in the order bottom-left, top-left, top-right, bottom-right (x, y pairs).
struct spRegionAttachment : spAttachment {
    explicit spRegionAttachment(const std::string& attachmentName)
        : spAttachment(attachmentName, SP_ATTACHMENT_REGION) {}

    std::string path;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float r = 1, g = 1, b = 1, a = 1;
    float offset[8] = {};  // the corners in the bone's space
    float uvs[8] = {};
    void* rendererObject = nullptr;  // spAtlasRegion
};

// What meshes and skinned meshes share: triangles over texture coordinates on an atlas region.
struct spMeshBase : spAttachment {
    std::string path;
    std::vector<float> regionUVs;  // 0-1 over the region, as written
    std::vector<float> uvs;        // on the atlas page
    int trianglesCount = 0;
    std::vector<int> triangles;
    float r = 1, g = 1, b = 1, a = 1;
    float width = 0, height = 0;
    void* rendererObject = nullptr;  // spAtlasRegion

protected:
    using spAttachment::spAttachment;
};

struct spMeshAttachment : spMeshBase {
    explicit spMeshAttachment(const std::string& attachmentName) : spMeshBase(attachmentName, SP_ATTACHMENT_MESH) {}

    int verticesCount = 0;        // floats in vertices (two per vertex)
    std::vector<float> vertices;  // in the bone's space
};

// Each vertex: its bone count n, then n bone indices into the skeleton's bones (in bones), with
// an (x, y, weight) triple per bone (in weights).
struct spSkinnedMeshAttachment : spMeshBase {
    explicit spSkinnedMeshAttachment(const std::string& attachmentName)
        : spMeshBase(attachmentName, SP_ATTACHMENT_SKINNED_MESH) {}

    std::vector<int> bones;
    std::vector<float> weights;
    int uvsCount = 0;  // floats in uvs: two per vertex, so also the world-vertex float count
};

struct spBoundingBoxAttachment : spAttachment {
    explicit spBoundingBoxAttachment(const std::string& attachmentName)
        : spAttachment(attachmentName, SP_ATTACHMENT_BOUNDING_BOX) {}

    int verticesCount = 0;
    std::vector<float> vertices;
};

// Takes the region's texture coordinates and size and places the corners; the region becomes
// the renderer object. A null region leaves the attachment without one.
void spRegionAttachment_setRegion(spRegionAttachment* self, spAtlasRegion* region);
// Places the corners from x, y, rotation, scale and size (and the region's stripped whitespace).
void spRegionAttachment_updateOffset(spRegionAttachment* self);
// Writes 8 floats: the corners in skeleton space.
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* self, const spBone* bone, float* worldVertices);

// Maps the region-relative texture coordinates onto the region's page; the region becomes the
// renderer object.
void spMeshBase_setRegion(spMeshBase* self, spAtlasRegion* region);
// Write the world vertices and answer their float count (verticesCount, uvsCount).
int spMeshAttachment_computeWorldVertices(const spMeshAttachment* self, const spSlot* slot, float* worldVertices);
int spSkinnedMeshAttachment_computeWorldVertices(const spSkinnedMeshAttachment* self, const spSlot* slot,
                                                 float* worldVertices);

// Floats the attachment's world vertices take: 8 for a region, the vertex or texture-coordinate
// float count of a mesh or skinned mesh, 0 for anything that is not drawn.
int spAttachment_worldVertexCount(const spAttachment* attachment);
