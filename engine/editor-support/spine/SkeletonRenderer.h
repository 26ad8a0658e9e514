// spine::SkeletonRenderer: a node that shows a skeleton of the skeleton kit. It loads the
// skeleton JSON and its atlas, advances the skeleton's clock each frame and draws the slots'
// attachments as textured, coloured triangles from one render command per frame, batched by
// texture and blend mode; on request it outlines region attachments and draws the bones.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "2d/node/Node.h"
#include "base/Protocols.h"
#include "base/RefPtr.h"
#include "math/BlendFunc.h"
#include "renderer/CustomCommand.h"

struct spAtlas;
struct spSkeleton;
struct spSlot;
struct spSkeletonData;
struct spRegionAttachment;
struct spMeshAttachment;
struct spSkinnedMeshAttachment;

namespace ge {
class Texture2D;
}

namespace spine {

class PolygonBatch;

class SkeletonRenderer : public ge::Node, public ge::BlendProtocol {
public:
    // Vertices of the batch and floats of the world-vertex scratch buffer to start with.
    static constexpr int kBatchCapacity = 2000;
    static constexpr int kWorldVertexFloats = 1000;

    // Autoreleased; null, with a log line, when the atlas or the skeleton JSON cannot be loaded.
    static SkeletonRenderer* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                            float scale = 1);
    // Loads the files; when they cannot be loaded the node has no skeleton and draws nothing.
    SkeletonRenderer(const std::string& skeletonDataFile, const std::string& atlasFile, float scale = 1);
    ~SkeletonRenderer() override;

    // A delta that is not finite changes nothing (logged).
    void update(float deltaTime) override;
    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;
    // The attachments' extent, scaled by the node's scale, at the node's position; a zero-size
    // box there when nothing is drawable.
    ge::Rect getBoundingBox() const override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override;

    // The draw command's callback: the GL drawing of the skeleton (and the debug overlay).
    virtual void renderSkeleton(const ge::Mat4& transform, uint32_t flags);
    void setBlendFunc(const ge::BlendFunc& blendFunc) override;
    const ge::BlendFunc& getBlendFunc() const override;
    virtual ge::Texture2D* getRegionAttachmentTexture(spRegionAttachment* attachment) const;
    virtual ge::Texture2D* getMeshAttachmentTexture(spMeshAttachment* attachment) const;
    virtual ge::Texture2D* getSkinnedMeshAttachmentTexture(spSkinnedMeshAttachment* attachment) const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // True when the skeleton's data has the skin (the name passed as it is, an empty one too).
    bool setSkin(const std::string& skinName);
    spSkeleton* getSkeleton() const { return skeleton; }
    // Its files were refused by their load's budget (no skeleton).
    bool wasRefusedByBudget() const { return refusedByBudget; }

    // A scale that is not finite is refused with a log line.
    void setTimeScale(float scale);
    float getTimeScale() const { return timeScale; }
    void setDebugSlotsEnabled(bool enabled) { debugSlots = enabled; }
    bool getDebugSlotsEnabled() const { return debugSlots; }
    void setDebugBonesEnabled(bool enabled) { debugBones = enabled; }
    bool getDebugBonesEnabled() const { return debugBones; }

protected:
    // False, with a log line, for a delta that is not finite or that the time scale carries
    // beyond any finite time.
    bool acceptsDelta(float deltaTime) const;

private:
    bool refusedByBudget = false;
    struct FreeFloats {
        void operator()(float* floats) const;
    };

    void load(const std::string& skeletonDataFile, const std::string& atlasFile, float scale);
    // Computes the slot's attachment's world vertices into the scratch buffer and answers their
    // float count; 0 for a slot with nothing drawable.
    int computeWorldVertices(const spSlot* slot) const;
    void drawDebug(const ge::Mat4& transform);

    bool ownsSkeletonData = true;
    spAtlas* atlas = nullptr;
    ge::CustomCommand drawCommand;
    ge::BlendFunc blendFunc = ge::BlendFunc::ALPHA_PREMULTIPLIED;
    ge::RefPtr<PolygonBatch> batch;
    std::unique_ptr<float, FreeFloats> worldVertices;  // from the kit's allocator
    int worldVertexCapacity = 0;                      // floats
    bool premultipliedAlpha = true;
    spSkeletonData* skeletonData = nullptr;
    spSkeleton* skeleton = nullptr;
    float timeScale = 1;
    bool debugSlots = false;
    bool debugBones = false;
};

} // namespace spine
