// ge::SpriteBatchNode: atlas bookkeeping (append, remove, sort by swapping slots) and the one
// batch command. Main thread only.
#include "2d/sprites/SpriteBatchNode.h"

#include <algorithm>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace ge {

// Draws a tree of sprites with one batch command by keeping three things in step: the order of
// descendants, the atlas index stored in each sprite, and the quads in the atlas. Adding a child
// appends its subtree of sprites at the end and sets reorderChildDirty; the next visit sorts the
// children and swaps slots until they follow drawing order. draw then has the children refresh
// their transforms and submits the command. Removal closes the gap and moves later indices down.
// descendants holds plain pointers, so a sprite has to leave it before the children list lets go
// of it.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (!node) return nullptr;
    if (!node->initWithTexture(texture, capacity)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (!node) return nullptr;
    if (!node->initWithFile(fileImage, capacity)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

SpriteBatchNode::SpriteBatchNode() = default;

SpriteBatchNode::~SpriteBatchNode() {
    // A sprite retained elsewhere outlives this node, so its back pointer is cleared here. The
    // children list belongs to the base class, which is destroyed after this body, so the pointers
    // in descendants still refer to live sprites.
    for (Sprite* sprite : descendants) sprite->setBatchNode(nullptr);
    descendants.clear();
    textureAtlas = nullptr;
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    if (!texture) {
        logWarning("SpriteBatchNode: no texture");
        return false;
    }
    // Zero or less selects the default of 29 quads; init relies on this by passing 0.
    if (capacity <= 0) capacity = kDefaultCapacity;
    blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // The atlas is built in a local and stored only once it works, so a failed call leaves the
    // previous atlas in place.
    auto atlas = RefPtr<TextureAtlas>::adopt(new (std::nothrow) TextureAtlas());
    if (!atlas || !atlas->initWithTexture(texture, capacity)) return false;
    textureAtlas = std::move(atlas);
    updateBlendFunc();
    children.reserve(static_cast<size_t>(capacity));
    descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    Texture2D* texture = fileImage.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(fileImage);
    return initWithTexture(texture, capacity);
}

// Wraps a blank texture so that the node has an atlas from the start: setTexture does nothing
// without one.
bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

Texture2D* SpriteBatchNode::getTexture() const { return textureAtlas ? textureAtlas->getTexture() : nullptr; }

void SpriteBatchNode::setTexture(Texture2D* texture) {
    if (!textureAtlas) return;
    textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* atlas) {
    if (atlas == textureAtlas) return;
    textureAtlas = atlas;
    // The sprites write their quads into the batch node's atlas: the old one may be gone.
    for (Sprite* sprite : descendants) sprite->setTextureAtlas(atlas);
}

// A missing texture counts as premultiplied. The blend function and the opacity flag change
// together, because premultiplied colours must be scaled by opacity in RGB as well as in alpha. A
// blend function set by hand is overwritten at the next setTexture.
void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) {
        blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

std::string SpriteBatchNode::getDescription() const { return formatString("<SpriteBatchNode | tag = %d>", tag); }

// [SECTION] Children

bool SpriteBatchNode::acceptsChild(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        logWarning("SpriteBatchNode: only sprites can be children");
        return false;
    }
    Texture2D* own = getTexture();
    Texture2D* theirs = sprite->getTexture();
    // Compares the texture names and not the objects, so two Texture2D objects with one name
    // match. If either side has no texture, the check is passed over.
    if (own && theirs && own->getName() != theirs->getName()) {
        logWarning("SpriteBatchNode: a child must use the batch node's texture");
        return false;
    }
    return canAdoptChild(child);
}

void SpriteBatchNode::addChild(Node* child, int32_t zOrder, int32_t childTag) {
    if (!acceptsChild(child)) return;
    // The base class takes the child first, since descendants does not retain it; the atlas slot
    // follows.
    Node::addChild(child, zOrder, childTag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int32_t zOrder, const std::string& childName) {
    if (!acceptsChild(child)) return;
    Node::addChild(child, zOrder, childName);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::reorderChild(Node* child, int32_t zOrder) {
    if (!child) return;
    if (zOrder == child->getLocalZOrder()) return;
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto* sprite = dynamic_cast<Sprite*>(child);
    // The atlas slot goes first: the base call may drop the last reference, after which the sprite
    // and its children could no longer be read. A sprite with another parent is left alone here.
    if (sprite && child->getParent() == this) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup) {
    if (index < 0 || index >= static_cast<ssize_t>(children.size())) return;
    removeChild(children.at(static_cast<size_t>(index)), doCleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Back pointers are cleared while the sprites are certain to exist; the base call below may
    // free them, leaving descendants with dangling pointers until it is cleared.
    for (Sprite* sprite : descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    descendants.clear();
    if (textureAtlas) textureAtlas->removeAllQuads();
}

// Gives the sprite the next slot at the end, then does the same for its children, parent before
// child. This is not yet drawing order, even for a child with negative z; the dirty flag makes
// sortAllChildren put it right. If the atlas is full, the return also skips the sprite's children.
void SpriteBatchNode::appendChild(Sprite* sprite) {
    if (!sprite || !textureAtlas) return;
    reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (textureAtlas->getTotalQuads() == textureAtlas->getCapacity()) increaseAtlasCapacity();
    // A failed growth leaves no room: the sprite stays out of the atlas rather than overwrite.
    if (textureAtlas->getTotalQuads() >= textureAtlas->getCapacity()) {
        logWarning("SpriteBatchNode: the atlas is full");
        sprite->setBatchNode(nullptr);
        return;
    }
    descendants.push_back(sprite);
    // The slot is the sprite's position in descendants, so the list and the atlas must have equal
    // lengths before the call for the quad to land at the end.
    const ssize_t index = static_cast<ssize_t>(descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    textureAtlas->insertQuad(sprite->getQuad(), index);
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
    }
}

// Frees the slots of the sprite and its descendants, one sprite at a time. Because each pass
// closes its own gap before the recursion, the children's indices are already correct when their
// turn comes.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (!sprite || !textureAtlas) return;
    auto it = std::find(descendants.begin(), descendants.end(), sprite);
    // Only own descendants have a slot here; another sprite's index would name someone else's quad.
    if (it != descendants.end()) {
        textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
        // Removing slot 1 of 0..3 turns the later indices 2 and 3 into 1 and 2, matching the
        // positions left after the erase below.
        for (auto later = it + 1; later != descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        descendants.erase(it);
    }
    if (sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

// Grows by about a third, rounded so that even an empty atlas gains a slot: 29 becomes (29 * 4 +
// 4) / 3 = 40, then 54, and 0 becomes 1. Failure is only logged, so callers must compare the
// capacity afterwards.
void SpriteBatchNode::increaseAtlasCapacity() {
    if (!textureAtlas) return;
    // The last step stops at the atlas's limit rather than past it, so the whole limit is used.
    const int64_t quantity = std::min<int64_t>((textureAtlas->getCapacity() * 4 + 4) / 3, TextureAtlas::getMaxCapacity());
    if (quantity <= textureAtlas->getCapacity()) {
        logWarning("SpriteBatchNode: the atlas is at its limit of %lld quads", static_cast<long long>(quantity));
        return;
    }
    if (!textureAtlas->resizeCapacity(quantity)) logWarning("SpriteBatchNode: cannot grow the atlas to %lld quads",
                                                      static_cast<long long>(quantity));
}

// [SECTION] Ordering

void SpriteBatchNode::sortAllChildren() {
    if (!reorderChildDirty) return;
    std::sort(children.begin(), children.end(), &Node::drawnBefore);
    if (!children.empty()) {
        // The subtrees are sorted before any index is handed out, because reassignAtlasIndex
        // expects children in ascending z.
        for (Node* child : children) child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) reassignAtlasIndex(sprite, &index);
        }
    }
    reorderChildDirty = false;
}

// Walks the subtree in drawing order (children with negative z, the sprite, then the others) and
// gives out consecutive slots through currentIndex. Whatever occupied a slot is swapped to the
// place the sprite came from. With slots A, B, C and wanted order C, A, B, placing C gives C, B,
// A, placing A gives C, A, B, and B already fits.
void SpriteBatchNode::reassignAtlasIndex(Sprite* sprite, ssize_t* currentIndex) {
    auto place = [this, currentIndex](Sprite* s) {
        const ssize_t oldIndex = s->getAtlasIndex();
        s->setAtlasIndex(*currentIndex);
        s->setOrderOfArrival(0);
        if (oldIndex != *currentIndex) swapQuads(oldIndex, *currentIndex);
        (*currentIndex)++;
    };
    const auto& kids = sprite->getChildren();
    if (kids.empty()) {
        place(sprite);
        return;
    }
    bool placed = false;
    // With the lowest z at 0 or above, no child belongs behind the sprite, so it takes its slot
    // first.
    if (kids.at(0)->getLocalZOrder() >= 0) {
        place(sprite);
        placed = true;
    }
    for (Node* child : kids) {
        if (!placed && child->getLocalZOrder() >= 0) {
            place(sprite);
            placed = true;
        }
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) reassignAtlasIndex(childSprite, currentIndex);
    }
    // All children had negative z, so the sprite comes after them.
    if (!placed) place(sprite);
}

// Exchanges two slots in both the atlas and descendants. The caller has already stored newIndex in
// the sprite that moves there, so only the displaced sprite is given its index here, and this must
// happen before the list entries are swapped.
void SpriteBatchNode::swapQuads(ssize_t oldIndex, ssize_t newIndex) {
    const ssize_t count = static_cast<ssize_t>(descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
        oldIndex >= textureAtlas->getTotalQuads() || newIndex >= textureAtlas->getTotalQuads()) {
        logWarning("SpriteBatchNode: atlas slots %zd and %zd out of range", oldIndex, newIndex);
        return;
    }
    TexturedQuad* quads = textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(descendants[static_cast<size_t>(oldIndex)], descendants[static_cast<size_t>(newIndex)]);
}

// Renumbers a subtree from index and returns the next free number; quads and descendants are not
// moved. For a parent with children at z -1 and 2, starting at 5, the first child gets 5, the
// parent 6, the second child 7, and 8 is returned.
ssize_t SpriteBatchNode::rebuildIndexInOrder(Sprite* parentSprite, ssize_t index) {
    if (!parentSprite) return index;
    for (Node* child : parentSprite->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getLocalZOrder() < 0) index = rebuildIndexInOrder(sprite, index);
    }
    if (static_cast<Node*>(parentSprite) != static_cast<Node*>(this)) {
        parentSprite->setAtlasIndex(index);
        index++;
    }
    for (Node* child : parentSprite->getChildren()) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getLocalZOrder() >= 0) index = rebuildIndexInOrder(sprite, index);
    }
    return index;
}

// Follows the last child downwards, so the children need to be in z order. It stops at a leaf or
// where the last child is not a sprite.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
    if (!sprite) return 0;
    while (!sprite->getChildren().empty()) {
        auto* last = dynamic_cast<Sprite*>(sprite->getChildren().back());
        if (!last) break;
        sprite = last;
    }
    return sprite->getAtlasIndex();
}

// Mirror of highestAtlasIndexInChild, following the first child instead of the last.
ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
    if (!sprite) return 0;
    while (!sprite->getChildren().empty()) {
        auto* first = dynamic_cast<Sprite*>(sprite->getChildren().front());
        if (!first) break;
        sprite = first;
    }
    return sprite->getAtlasIndex();
}

// Works out the slot from the sibling before the sprite in its parent's list, so the sprite must
// already be in that list. A sprite without a parent gets 0.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int32_t z) {
    if (!sprite || !sprite->getParent()) return 0;
    Node* parentNode = sprite->getParent();
    const auto& siblings = parentNode->getChildren();
    ssize_t i = 0;
    const ssize_t count = static_cast<ssize_t>(siblings.size());
    while (i < count && siblings.at(static_cast<size_t>(i)) != sprite) i++;
    if (i == count) return 0;
    Sprite* previous = i > 0 ? dynamic_cast<Sprite*>(siblings.at(static_cast<size_t>(i - 1))) : nullptr;

    if (parentNode == this) return i == 0 || !previous ? 0 : highestAtlasIndexInChild(previous) + 1;

    auto* parentSprite = dynamic_cast<Sprite*>(parentNode);
    if (!parentSprite) return 0;
    // With no sprite before it, a child goes next to its parent: for a parent at 4, negative z
    // yields 4, the parent's present slot, and any other z yields 5.
    if (i == 0 || !previous) return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // If the previous sibling lies on the same side of the parent, the child follows that
    // sibling's subtree. Otherwise the parent stands between them, and the child comes right after
    // the parent.
    const bool sameSide = (previous->getLocalZOrder() < 0) == (z < 0);
    return sameSide ? highestAtlasIndexInChild(previous) + 1 : parentSprite->getAtlasIndex() + 1;
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    if (!sprite || !textureAtlas || index < 0) return;
    // One growth may not reach the index: for 50 in an atlas of 29 it takes two, to 40 and then
    // 54. The loop also demands a free slot, since insertion adds a quad.
    while (index >= textureAtlas->getCapacity() || textureAtlas->getCapacity() == textureAtlas->getTotalQuads()) {
        const int64_t before = textureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (textureAtlas->getCapacity() <= before) return;  // no memory, or past the index limit
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    textureAtlas->insertQuad(sprite->getQuad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// z serves both as z order and as atlas index, and the sprite is listed before the first
// descendant whose index is not lower. The qualified base call bypasses this class's addChild, so
// no quad is inserted; clearing the flag then keeps the next visit from sorting.
SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int32_t z, int32_t childTag) {
    if (!child) return this;
    child->setAtlasIndex(z);
    auto it = descendants.begin();
    while (it != descendants.end() && (*it)->getAtlasIndex() < z) ++it;
    descendants.insert(it, child);
    Node::addChild(child, z, childTag);
    reorderBatch(false);
    return this;
}

// [SECTION] Drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible || !isVisitableByVisitingCamera()) return;
    // Sorting must come before draw, which submits the quads in slot order. The children are not
    // visited one by one; draw updates them itself.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);
    draw(renderer, modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !textureAtlas || textureAtlas->getTotalQuads() == 0) return;
    for (Node* child : children) child->updateTransform();
    // The renderer is handed the address of this member, so a local command would not survive
    // until a later flush.
    batchCommand.init(globalZOrder, getGLProgram(), blendFunc, textureAtlas, transform);
    renderer->addCommand(&batchCommand);
}

} // namespace ge
