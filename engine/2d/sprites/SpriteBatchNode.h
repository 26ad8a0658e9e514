// ge::SpriteBatchNode: draws a tree of sprites of one texture from one texture atlas with a single
// batch command, keeping every sprite's atlas index equal to its slot in drawing order.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/Protocols.h"
#include "base/RefPtr.h"
#include "renderer/BatchCommand.h"

namespace ge {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr int64_t kDefaultCapacity = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = kDefaultCapacity);
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = kDefaultCapacity);

    ~SpriteBatchNode() override;

    // False with no texture or when the atlas cannot be made.
    bool initWithTexture(Texture2D* texture, ssize_t capacity = kDefaultCapacity);
    bool initWithFile(const std::string& fileImage, ssize_t capacity = kDefaultCapacity);
    bool init() override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& func) override { blendFunc = func; }
    const BlendFunc& getBlendFunc() const override { return blendFunc; }

    TextureAtlas* getTextureAtlas() const { return textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas);
    const std::vector<Sprite*>& getDescendants() const { return descendants; }

    std::string getDescription() const override;
    using Node::addChild;
    // The child must be a sprite of the batch node's texture; anything else is refused.
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;
    void reorderChild(Node* child, int32_t zOrder) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeChildAtIndex(ssize_t index, bool doCleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void increaseAtlasCapacity();
    ssize_t rebuildIndexInOrder(Sprite* parent, ssize_t index);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    ssize_t atlasIndexForChild(Sprite* sprite, int32_t z);
    // Places a quad without the scene graph (labels, tile layers): the sprite joins neither the
    // children nor the descendants.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int32_t z, int32_t tag);
    void reorderBatch(bool reorder) { reorderChildDirty = reorder; }

protected:
    SpriteBatchNode();

    void updateBlendFunc();
    void reassignAtlasIndex(Sprite* sprite, ssize_t* currentIndex);
    void swapQuads(ssize_t oldIndex, ssize_t newIndex);
    bool acceptsChild(Node* child) const;

    RefPtr<TextureAtlas> textureAtlas;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand batchCommand;
    std::vector<Sprite*> descendants;  // not retained: the children lists hold them
};

} // namespace ge
