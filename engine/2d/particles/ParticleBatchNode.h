// ge::ParticleBatchNode: draws the quads of many particle systems that share one texture from one
// atlas with one batch command. Each child owns a contiguous range of the atlas, in the order of
// the children (sorted by z order, equal z in order of arrival); the children are never visited.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "base/Protocols.h"
#include "math/BlendFunc.h"
#include "renderer/BatchCommand.h"

namespace ge {

class ParticleSystem;
class Texture2D;
class TextureAtlas;

class ParticleBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int kDefaultCapacity = 500;

    static ParticleBatchNode* create(const std::string& imageFile, int capacity = kDefaultCapacity);
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);

    ~ParticleBatchNode() override;

    bool initWithTexture(Texture2D* texture, int capacity);
    bool initWithFile(const std::string& imageFile, int capacity);

    using Node::addChild;
    // Only particle systems drawn as quads are taken, and only while the atlas can hold them;
    // a refused system stays where it was, drawing itself.
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;
    // Gives the system its atlas range at index, moving later ranges up; false when the atlas
    // cannot grow to hold it (nothing is then moved).
    bool insertChild(ParticleSystem* system, int index);
    void removeChild(Node* child, bool cleanup = true) override;
    void removeChildAtIndex(int index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int32_t zOrder) override;

    // A child's total particles fell from oldTotal: its range loses the quads past the new
    // total, the rest of it draws nothing until its next particles, and the later ranges move
    // down to follow on.
    void childRangeShrank(ParticleSystem* system, int oldTotal);

    // Zeroes the positions of that quad so that it draws nothing.
    void disableParticle(int atlasQuadIndex);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blend) override { blendFunc = blend; }
    const BlendFunc& getBlendFunc() const override { return blendFunc; }

    TextureAtlas* getTextureAtlas() const { return textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas);

protected:
    ParticleBatchNode();

    void addParticleSystem(Node* child, int32_t zOrder, int32_t tag, const std::string& name, bool useTag);
    // Each child's atlas index = the total particles of the children before it.
    void updateAllAtlasIndexes();

    RefPtr<TextureAtlas> textureAtlas;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand batchCommand;
};

} // namespace ge
