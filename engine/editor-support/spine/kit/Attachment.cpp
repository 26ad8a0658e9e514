// The skeleton kit's attachments: placement on the atlas and world vertices. Main thread only.
#include "spine/kit/Attachment.h"

#include <algorithm>
#include <cmath>

#include "spine/kit/Atlas.h"
#include "spine/kit/Skeleton.h"

// Named, so that these helpers meet no others in a unity file.
namespace spine_attachment {
namespace {

// Region-relative coordinates (u right, v down, over the unrotated image) onto the page.
void mapOntoRegion(const std::vector<float>& regionUVs, const spAtlasRegion* region, std::vector<float>* uvs) {
    // Sized like the input, so an odd trailing value stays 0 instead of being read as half a pair.
    uvs->assign(regionUVs.size(), 0.0f);
    const float width = region->u2 - region->u, height = region->v2 - region->v;
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        const float s = regionUVs[i], t = regionUVs[i + 1];
        // For example, the image's top-left (0, 0) lands on u2, v, the packed rectangle's top
        // right, as a clockwise turn puts it.
        if (region->rotate) {
            // Packed turned clockwise: the image's left edge is the packed top edge.
            (*uvs)[i] = region->u + (1.0f - t) * width;
            (*uvs)[i + 1] = region->v + s * height;
        } else {
            (*uvs)[i] = region->u + s * width;
            (*uvs)[i + 1] = region->v + t * height;
        }
    }
}

// One point of a bone's space in skeleton space.
void toWorld(const spBone* bone, float x, float y, float* out) {
    // The bone's 2 x 2 matrix turns and scales the point, then its world position shifts it. The
    // results are only as current as the bone's world values.
    out[0] = x * bone->m00 + y * bone->m01 + bone->worldX;
    out[1] = x * bone->m10 + y * bone->m11 + bone->worldY;
}

} // namespace
} // namespace spine_attachment

using namespace spine_attachment;

void spRegionAttachment_setRegion(spRegionAttachment* self, spAtlasRegion* region) {
    self->rendererObject = region;
    // A null region leaves the earlier texture coordinates and corners as they were.
    if (!region) return;
    if (region->rotate) {
        // bottom-left, top-left, top-right, bottom-right of the image, on the turned rectangle
        const float uvs[8] = {region->u, region->v, region->u2, region->v,
                              region->u2, region->v2, region->u, region->v2};
        std::copy(uvs, uvs + 8, self->uvs);
    } else {
        const float uvs[8] = {region->u, region->v2, region->u, region->v,
                              region->u2, region->v, region->u2, region->v2};
        std::copy(uvs, uvs + 8, self->uvs);
    }
    // Has to follow the assignment of rendererObject, from which the region's sizes are read.
    spRegionAttachment_updateOffset(self);
}

// Works out the four corners in the bone's space once, so that posing needs only the bone's
// transform. Run it again after changing the placement, size or scale, or the old corners stay in
// use.
void spRegionAttachment_updateOffset(spRegionAttachment* self) {
    const auto* region = static_cast<const spAtlasRegion*>(self->rendererObject);
    // Without a region the whole width and height are the image.
    const float originalW = region && region->originalWidth > 0 ? static_cast<float>(region->originalWidth) : self->width;
    const float originalH = region && region->originalHeight > 0 ? static_cast<float>(region->originalHeight) : self->height;
    const float packedW = region ? static_cast<float>(region->width) : self->width;
    const float packedH = region ? static_cast<float>(region->height) : self->height;
    const float offsetX = region ? static_cast<float>(region->offsetX) : 0.0f;
    const float offsetY = region ? static_cast<float>(region->offsetY) : 0.0f;
    // Attachment units per image pixel; a zero original size gives 0 instead of a division by
    // zero. Width 100 over an original 50 at scale 1 gives 2, so an offset of 5 and a stripped
    // width of 30 run from -50 + 10 = -40 to -40 + 60 = 20.
    const float regionScaleX = originalW != 0 ? self->width / originalW * self->scaleX : 0.0f;
    const float regionScaleY = originalH != 0 ? self->height / originalH * self->scaleY : 0.0f;
    const float localX = -self->width / 2 * self->scaleX + offsetX * regionScaleX;
    const float localY = -self->height / 2 * self->scaleY + offsetY * regionScaleY;
    const float localX2 = localX + packedW * regionScaleX;
    const float localY2 = localY + packedH * regionScaleY;
    const float radians = self->rotation * spDegreesToRadians;
    const float c = std::cos(radians), s = std::sin(radians);
    // Bottom-left, top-left, top-right, bottom-right, the order in which setRegion stores the
    // texture coordinates; the two must change together.
    const float corners[8] = {localX, localY, localX, localY2, localX2, localY2, localX2, localY};
    for (int i = 0; i < 8; i += 2) {
        // Turns about the attachment's own centre first and moves to x, y after, so the rotation
        // does not swing the position.
        self->offset[i] = corners[i] * c - corners[i + 1] * s + self->x;
        self->offset[i + 1] = corners[i] * s + corners[i + 1] * c + self->y;
    }
}

void spRegionAttachment_computeWorldVertices(const spRegionAttachment* self, const spBone* bone, float* worldVertices) {
    // Writes 8 floats, so the caller's buffer must hold at least that many.
    for (int i = 0; i < 8; i += 2) toWorld(bone, self->offset[i], self->offset[i + 1], worldVertices + i);
}

void spMeshBase_setRegion(spMeshBase* self, spAtlasRegion* region) {
    self->rendererObject = region;
    // regionUVs stays untouched, so the mesh can be mapped again onto another region.
    if (region) mapOntoRegion(self->regionUVs, region, &self->uvs);
}

int spMeshAttachment_computeWorldVertices(const spMeshAttachment* self, const spSlot* slot, float* worldVertices) {
    // verticesCount counts floats, two to a point, so the result is the number of floats written.
    for (int i = 0; i + 1 < self->verticesCount; i += 2)
        toWorld(slot->bone, self->vertices[static_cast<size_t>(i)], self->vertices[static_cast<size_t>(i) + 1],
                worldVertices + i);
    return self->verticesCount;
}

int spSkinnedMeshAttachment_computeWorldVertices(const spSkinnedMeshAttachment* self, const spSlot* slot,
                                                 float* worldVertices) {
    const auto& bones = slot->skeleton->bones;
    // Both cursors run on across vertices. bones holds a count and then that many indices per
    // vertex; weights holds x, y and weight per index. With bones 2, 0, 3, 1, 0, the first vertex
    // blends bones 0 and 3 from weights 0 to 5, and the second takes bone 0 from weights 6 to 8.
    size_t b = 0, w = 0;
    for (int i = 0; i + 1 < self->uvsCount; i += 2) {
        float x = 0, y = 0;
        // The reader checked the counts and the bone indices.
        const int count = self->bones[b++];
        for (int k = 0; k < count; ++k, w += 3) {
            const spBone* bone = bones[static_cast<size_t>(self->bones[b++])].get();
            float point[2];
            toWorld(bone, self->weights[w], self->weights[w + 1], point);
            // The weights are used as given, not normalised: x values of 10 and 20 weighted 0.75
            // and 0.25 give 12.5.
            x += point[0] * self->weights[w + 2];
            y += point[1] * self->weights[w + 2];
        }
        worldVertices[i] = x;
        worldVertices[i + 1] = y;
    }
    return self->uvsCount;
}

// Room needed for the world vertices, in floats rather than points. Null and bounding boxes give
// 0.
int spAttachment_worldVertexCount(const spAttachment* attachment) {
    if (!attachment) return 0;
    switch (attachment->type) {
    case SP_ATTACHMENT_REGION: return 8;
    case SP_ATTACHMENT_MESH: return static_cast<const spMeshAttachment*>(attachment)->verticesCount;
    case SP_ATTACHMENT_SKINNED_MESH: return static_cast<const spSkinnedMeshAttachment*>(attachment)->uvsCount;
    case SP_ATTACHMENT_BOUNDING_BOX: return 0;
    }
    return 0;
}
