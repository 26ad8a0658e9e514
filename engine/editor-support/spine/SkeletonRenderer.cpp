// spine::SkeletonRenderer. Main thread only; renderSkeleton runs inside the renderer's pass.
#include "spine/SkeletonRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "2d/effects/DrawPrimitives.h"
#include "base/Director.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "spine/PolygonBatch.h"
#include "spine/spine-ge.h"

namespace spine {

namespace {

// Two triangles that share the diagonal from corner 0 to corner 2 and cover a region's four
// corners. The indices count vertices, not floats, and follow the corner order of the region's
// world vertices and uvs.
const int kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

// The kit keeps two untyped links: an attachment's object is its atlas region, and the region's
// page holds the texture. A null region gives a null texture, and renderSkeleton then skips the
// slot.
ge::Texture2D* regionTexture(void* rendererObject) {
    const auto* region = static_cast<const spAtlasRegion*>(rendererObject);
    return region ? static_cast<ge::Texture2D*>(region->page->rendererObject) : nullptr;
}

} // namespace

// The scratch buffer comes from spAlloc, so it has to go back through spFree and not through
// delete.
void SkeletonRenderer::FreeFloats::operator()(float* floats) const { spFree(floats); }

SkeletonRenderer* SkeletonRenderer::createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                   float scale) {
    // A constructor cannot return failure, so a null skeleton is the sign that loading stopped
    // somewhere. The failed node is deleted outright because it has not been autoreleased yet. A
    // caller that wants to ask wasRefusedByBudget must construct the node directly, since here it
    // is gone.
    auto* node = new SkeletonRenderer(skeletonDataFile, atlasFile, scale);
    if (!node->skeleton) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SkeletonRenderer::SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
    // The batch is made before load runs, because load refuses to create a skeleton without one.
    batch = PolygonBatch::create(kBatchCapacity);
    setOpacityModifyRGB(true);
    setGLProgram(ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    scheduleUpdate();
    load(skeletonDataFile, atlasFile, scale);
}

void SkeletonRenderer::load(const std::string& skeletonDataFile, const std::string& atlasFile, float scale) {
    // The atlas, its pages and the skeleton's data are one load.
    ge::LoadBudget::Scope load(skeletonDataFile);
    atlas = spAtlas_createFromFile(atlasFile.c_str(), nullptr);
    if (!atlas) {
        ge::logWarning("Spine: skeleton not loaded, no atlas: %s", atlasFile.c_str());
        return;
    }
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    // Set before the read, which takes the scale from this reader object.
    json->scale = scale;
    skeletonData = spSkeletonJson_readSkeletonDataFile(json, skeletonDataFile.c_str());
    // A load past its budget was said so, naming the file.
    refusedByBudget = load.exceeded();
    // The reader's error text belongs to json, so it is logged before json is disposed of.
    if (!skeletonData && !refusedByBudget)
        ge::logWarning("Spine: skeleton data not loaded: %s: %s", skeletonDataFile.c_str(), json->error.c_str());
    spSkeletonJson_dispose(json);
    if (!skeletonData) return;
    // The objects can be counted only once the data is parsed. On refusal skeletonData stays set
    // while skeleton stays null: the node draws nothing and the destructor still frees the data.
    if (!ge::LoadBudget::chargeObjects(skeletonData->bones.size() + skeletonData->slots.size() +
                                       skeletonData->skins.size() + skeletonData->events.size() +
                                       skeletonData->animations.size()) ||
        load.exceeded()) {
        refusedByBudget = true;
        return;
    }
    // Room for the largest attachment of any skin, so drawing never writes past the buffer.
    const int floats = std::max(kWorldVertexFloats, spSkeletonData_maxWorldVertexCount(skeletonData));
    // The larger of the two sizes wins: a largest attachment of 300 floats still gets 1000, one of
    // 1400 gets 1400.
    worldVertices.reset(static_cast<float*>(spAlloc(static_cast<size_t>(floats) * sizeof(float), __FILE__, __LINE__)));
    if (!worldVertices || !batch) {
        ge::logWarning("Spine: no memory for the skeleton of %s", skeletonDataFile.c_str());
        return;
    }
    // Recorded only once the buffer exists. Until then the capacity is 0, and computeWorldVertices
    // turns away any attachment that has vertices.
    worldVertexCapacity = floats;
    // Created last, so a non-null skeleton implies that the atlas, the data, the scratch buffer
    // and the batch all exist. The other methods test skeleton alone and rely on this.
    skeleton = spSkeleton_create(skeletonData);
}

SkeletonRenderer::~SkeletonRenderer() {
    // The data goes before the atlas whose regions it points to.
    if (ownsSkeletonData) spSkeletonData_dispose(skeletonData);
    spAtlas_dispose(atlas);
    spSkeleton_dispose(skeleton);
}

bool SkeletonRenderer::acceptsDelta(float deltaTime) const {
    // The product is tested, not just the delta: two finite floats such as 1e30 and 1e30 multiply
    // to infinity, which must not reach the skeleton's clock.
    if (std::isfinite(deltaTime * timeScale)) return true;
    ge::logWarning("Spine: update of %f s at time scale %f ignored", static_cast<double>(deltaTime),
            static_cast<double>(timeScale));
    return false;
}

void SkeletonRenderer::setTimeScale(float scale) {
    // The previous scale stays in force after a refusal. Zero and negative values are finite and
    // so accepted; zero turns each delta into 0.
    if (!std::isfinite(scale)) {
        ge::logWarning("Spine: time scale %f refused", static_cast<double>(scale));
        return;
    }
    timeScale = scale;
}

void SkeletonRenderer::update(float deltaTime) {
    if (!acceptsDelta(deltaTime)) return;
    // Only the clock moves here; no bone is posed and no world transform is recomputed.
    if (skeleton) spSkeleton_update(skeleton, deltaTime * timeScale);
}

void SkeletonRenderer::draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    drawCommand.init(globalZOrder);
    // The command runs later in the renderer's pass, so transform and flags are captured by value.
    // The node itself is captured as a bare pointer and must still exist when the command runs.
    drawCommand.func = [this, transform, flags] { renderSkeleton(transform, flags); };
    renderer->addCommand(&drawCommand);
}

// All slots share one scratch buffer, so each call overwrites the previous slot's vertices.
// Callers must use the result before asking for the next slot. The count is in floats, two per
// vertex.
int SkeletonRenderer::computeWorldVertices(const spSlot* slot) const {
    const spAttachment* attachment = slot->attachment;
    const int floats = spAttachment_worldVertexCount(attachment);
    if (floats <= 0) return 0;
    if (floats > worldVertexCapacity) {
        // Cannot happen for attachments of the loaded data; never write past the buffer.
        ge::logWarning("Spine: attachment %s skipped: larger than the world-vertex buffer", attachment->name.c_str());
        return 0;
    }
    float* out = worldVertices.get();
    switch (attachment->type) {
    case SP_ATTACHMENT_REGION:
        spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(attachment), slot->bone, out);
        // Four corners of x and y.
        return 8;
    case SP_ATTACHMENT_MESH:
        return spMeshAttachment_computeWorldVertices(static_cast<const spMeshAttachment*>(attachment), slot, out);
    case SP_ATTACHMENT_SKINNED_MESH:
        return spSkinnedMeshAttachment_computeWorldVertices(static_cast<const spSkinnedMeshAttachment*>(attachment),
                                                            slot, out);
    case SP_ATTACHMENT_BOUNDING_BOX:
        break;
    }
    return 0;
}

void SkeletonRenderer::renderSkeleton(const ge::Mat4& transform, uint32_t) {
    if (!skeleton || !getGLProgramState()) return;
    // Applied before any triangles are batched, so that every flush below draws with this program
    // and transform.
    getGLProgramState()->apply(transform);

    const ge::Color3B& color = getColor();
    // The node's colour and displayed opacity overwrite the skeleton's own on every draw, so a
    // tint written straight to the skeleton does not last.
    skeleton->r = color.r / 255.0f;
    skeleton->g = color.g / 255.0f;
    skeleton->b = color.b / 255.0f;
    skeleton->a = getDisplayedOpacity() / 255.0f;

    int blendMode = -1;  // none set yet
    for (spSlot* slot : skeleton->drawOrder) {
        spAttachment* attachment = slot->attachment;
        if (!attachment) continue;
        ge::Texture2D* texture = nullptr;
        const float* uvs = nullptr;
        const int* triangles = nullptr;
        int trianglesCount = 0;
        float r = 1, g = 1, b = 1, a = 1;
        switch (attachment->type) {
        case SP_ATTACHMENT_REGION: {
            auto* region = static_cast<spRegionAttachment*>(attachment);
            texture = getRegionAttachmentTexture(region);
            uvs = region->uvs;
            triangles = kQuadTriangles;
            trianglesCount = 6;
            r = region->r, g = region->g, b = region->b, a = region->a;
            break;
        }
        case SP_ATTACHMENT_MESH:
        case SP_ATTACHMENT_SKINNED_MESH: {
            auto* mesh = static_cast<spMeshBase*>(attachment);
            texture = attachment->type == SP_ATTACHMENT_MESH
                          ? getMeshAttachmentTexture(static_cast<spMeshAttachment*>(attachment))
                          : getSkinnedMeshAttachmentTexture(static_cast<spSkinnedMeshAttachment*>(attachment));
            uvs = mesh->uvs.data();
            triangles = mesh->triangles.data();
            trianglesCount = mesh->trianglesCount;
            r = mesh->r, g = mesh->g, b = mesh->b, a = mesh->a;
            break;
        }
        // A bounding box has nothing to show; this continue leaves the switch and moves on to the
        // next slot.
        case SP_ATTACHMENT_BOUNDING_BOX:
            continue;
        }
        if (!texture) continue;
        const int floats = computeWorldVertices(slot);
        if (floats <= 0) continue;

        const int additive = slot->data->additiveBlending ? 1 : 0;
        // Triangles already batched belong to the old blend mode, so they are flushed before the
        // GL state changes. Starting at -1 makes the first drawn slot set the blend function
        // whichever mode it uses. Additive slots keep the node's source factor and replace only
        // the destination.
        if (additive != blendMode) {
            batch->flush();
            ge::GLStateCache::blendFunc(blendFunc.src, additive ? GL_ONE : blendFunc.dst);
            blendMode = additive;
        }
        // Products in this order, each truncated, so colours match byte for byte.
        const int alpha = static_cast<int>(skeleton->a * slot->a * a * 255);
        // With premultiplied alpha the colour is scaled by the truncated alpha, otherwise by 255.
        // For example, a slot alpha of 0.5 with everything else at 1 gives 127.5, cut to 127; a
        // full red then becomes 127 when premultiplied and 255 when not.
        const float multiplier = premultipliedAlpha ? static_cast<float>(alpha) : 255.0f;
        const uint8_t rgba[4] = {static_cast<uint8_t>(static_cast<int>(r * (skeleton->r * slot->r) * multiplier)),
                                 static_cast<uint8_t>(static_cast<int>(g * (skeleton->g * slot->g) * multiplier)),
                                 static_cast<uint8_t>(static_cast<int>(b * (skeleton->b * slot->b) * multiplier)),
                                 static_cast<uint8_t>(alpha)};
        batch->addTriangles(texture, worldVertices.get(), uvs, floats, triangles, trianglesCount, rgba);
    }
    // Draws what is left in the batch, and does so before the debug overlay so that the overlay
    // lands on top.
    batch->flush();

    if (debugSlots || debugBones) drawDebug(transform);
}

void SkeletonRenderer::drawDebug(const ge::Mat4& transform) {
    ge::Director* director = ge::Director::getInstance();
    director->pushMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    // The debug primitives take their transform from the director's matrix stack, so the node's
    // transform is loaded there and popped again at the end.
    director->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW, transform);
    if (debugSlots) {
        ge::DrawPrimitives::drawColor4B(0, 0, 255, 255);
        glLineWidth(1);
        for (const spSlot* slot : skeleton->drawOrder) {
            // Only regions are sure to have exactly the four corners read below.
            if (!slot->attachment || slot->attachment->type != SP_ATTACHMENT_REGION) continue;
            // Computed again because after the main pass the buffer holds just the last slot
            // computed.
            computeWorldVertices(slot);
            const float* v = worldVertices.get();
            const ge::Vec2 corners[4] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
            ge::DrawPrimitives::drawPoly(corners, 4, true);
        }
    }
    if (debugBones) {
        glLineWidth(2);
        ge::DrawPrimitives::drawColor4B(255, 0, 0, 255);
        for (const auto& bone : skeleton->bones) {
            // The bone's tip is its length along its local x axis, carried into world space. With
            // length 10, m00 0, m10 1 and an origin of (5, 5), the tip is (5, 15).
            const float x = bone->data->length * bone->m00 + bone->worldX;
            const float y = bone->data->length * bone->m10 + bone->worldY;
            ge::DrawPrimitives::drawLine(ge::Vec2(bone->worldX, bone->worldY), ge::Vec2(x, y));
        }
        ge::DrawPrimitives::setPointSize(4);
        ge::DrawPrimitives::drawColor4B(0, 0, 255, 255);  // the root
        for (const auto& bone : skeleton->bones) {
            ge::DrawPrimitives::drawPoint(ge::Vec2(bone->worldX, bone->worldY));
            // The colour turns green after the first point, so the root is the only blue one. This
            // relies on the root being first in the bone list.
            if (bone == skeleton->bones.front()) ge::DrawPrimitives::drawColor4B(0, 255, 0, 255);
        }
    }
    director->popMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

ge::Rect SkeletonRenderer::getBoundingBox() const {
    if (!skeleton) return ge::Rect(getPosition(), ge::Size());
    // Inverted limits, so the first vertex replaces all four; they stay inverted when no slot
    // yields a vertex.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    const float scaleX = getScaleX(), scaleY = getScaleY();
    for (const auto& slot : skeleton->slots) {
        const int floats = computeWorldVertices(slot.get());
        const float* v = worldVertices.get();
        for (int i = 0; i + 1 < floats; i += 2) {
            // Scaling comes before the comparison, so a negative scale still gives a positive
            // width. Vertices from -10 to 30 at scale 2 on a node at x 100 give a box from 80 with
            // width 80. The node's rotation is not taken into account.
            const float x = v[i] * scaleX, y = v[i + 1] * scaleY;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    // Nothing drawable: an empty box where the node is, not one spanning every float.
    if (minX > maxX) return ge::Rect(getPosition(), ge::Size());
    const ge::Vec2& position = getPosition();
    return ge::Rect(position.x + minX, position.y + minY, maxX - minX, maxY - minY);
}

// Changes only how vertex colours are computed. The blend function is set separately and has to
// suit the choice.
void SkeletonRenderer::setOpacityModifyRGB(bool value) { premultipliedAlpha = value; }
bool SkeletonRenderer::isOpacityModifyRGB() const { return premultipliedAlpha; }
void SkeletonRenderer::setBlendFunc(const ge::BlendFunc& value) { blendFunc = value; }
const ge::BlendFunc& SkeletonRenderer::getBlendFunc() const { return blendFunc; }

// The three texture getters are virtual and are asked for each drawn slot on every draw, so a
// subclass can supply another texture; a null answer hides the attachment.
ge::Texture2D* SkeletonRenderer::getRegionAttachmentTexture(spRegionAttachment* attachment) const {
    return regionTexture(attachment->rendererObject);
}

ge::Texture2D* SkeletonRenderer::getMeshAttachmentTexture(spMeshAttachment* attachment) const {
    return regionTexture(attachment->rendererObject);
}

ge::Texture2D* SkeletonRenderer::getSkinnedMeshAttachmentTexture(spSkinnedMeshAttachment* attachment) const {
    return regionTexture(attachment->rendererObject);
}

void SkeletonRenderer::setToSetupPose() {
    if (skeleton) spSkeleton_setToSetupPose(skeleton);
}

void SkeletonRenderer::setBonesToSetupPose() {
    if (skeleton) spSkeleton_setBonesToSetupPose(skeleton);
}

void SkeletonRenderer::setSlotsToSetupPose() {
    if (skeleton) spSkeleton_setSlotsToSetupPose(skeleton);
}

bool SkeletonRenderer::setSkin(const std::string& skinName) {
    // False also when the node has no skeleton.
    return skeleton && spSkeleton_setSkinByName(skeleton, skinName) != 0;
}

} // namespace spine
