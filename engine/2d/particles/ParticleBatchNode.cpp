// ge::ParticleBatchNode: the children's atlas ranges and the one batch drawn. Main thread only.
#include "2d/particles/ParticleBatchNode.h"

#include <new>

#include "2d/particles/ParticleSystemQuad.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace ge {

// Draws many particle systems with one command by keeping their quads in one atlas. The children
// list fixes the layout: a child's atlas index is the sum of the totals before it, so list,
// indexes and quads have to change together. Adding goes through addParticleSystem, which makes
// room, lists and links the child, has insertChild open its range and only then sets the batch
// node. From then on the system's update blanks its dead particles through disableParticle, and
// draw submits the whole atlas.
ParticleBatchNode::ParticleBatchNode() = default;

ParticleBatchNode::~ParticleBatchNode() {
    // A system someone else still holds must not keep drawing into this node's atlas.
    for (Node* child : children) static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
}

// The nothrow new may give null, which both the test and the delete accept. A node whose
// initialisation fails is deleted here, so the caller gets an autoreleased node or null.
ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity) {
    auto* node = new (std::nothrow) ParticleBatchNode();
    if (node && node->initWithFile(imageFile, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* node = new (std::nothrow) ParticleBatchNode();
    if (node && node->initWithTexture(texture, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Builds the atlas in a local first, so a failure leaves the node's members untouched.
bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas || !atlas->initWithTexture(texture, capacity)) {
        delete atlas;
        return false;
    }
    // adopt takes over the reference the atlas was created with, so no extra release is needed.
    textureAtlas = RefPtr<TextureAtlas>::adopt(atlas);
    // A negative capacity would turn into a huge size_t, so it reserves nothing.
    children.reserve(static_cast<size_t>(capacity > 0 ? capacity : 0));
    blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& imageFile, int capacity) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(imageFile);
    return initWithTexture(texture, capacity);
}

// [SECTION] Children

void ParticleBatchNode::addChild(Node* child, int32_t zOrder, int32_t childTag) {
    // The empty name is not applied: with useTag true only the tag is written, and the child keeps
    // its name.
    addParticleSystem(child, zOrder, childTag, std::string(), true);
}

void ParticleBatchNode::addChild(Node* child, int32_t zOrder, const std::string& childName) {
    // The -1 is only a filler, since useTag false leaves the child's tag alone.
    addParticleSystem(child, zOrder, -1, childName, false);
}

// Shared by both addChild forms. It does its own listing, linking and enter calls instead of using
// Node's, because the atlas range has to be made between linking the parent and setting the batch
// node.
void ParticleBatchNode::addParticleSystem(Node* child, int32_t zOrder, int32_t childTag, const std::string& childName,
                                          bool useTag) {
    if (!canAdoptChild(child) || !textureAtlas) return;
    // Anything else would be written into the atlas as if it were particles.
    auto* system = dynamic_cast<ParticleSystemQuad*>(child);
    if (!system) {
        logWarning("ParticleBatchNode: only particle systems drawn as quads can be batched");
        return;
    }
    // Room first, so that a refusal leaves both the node and the system as they were.
    const int64_t needed = textureAtlas->getTotalQuads() + system->getTotalParticles();
    // With 450 quads in use, capacity 500 and a system of 100, needed is 550: the atlas must grow
    // to 550, or the system is refused.
    if (needed > textureAtlas->getCapacity() &&
        (needed > TextureAtlas::getMaxCapacity() || !textureAtlas->resizeCapacity(needed))) {
        logWarning("ParticleBatchNode: no room for %d more particles", system->getTotalParticles());
        return;
    }

    // One command has one blend function, so the first system added decides it for the node.
    if (children.empty()) blendFunc = system->getBlendFunc();
    // Equal z goes after those already there: with z orders 0, 1, 1, 3, a new child of z 1 gets
    // position 3.
    size_t pos = 0;
    while (pos < children.size() && children.at(pos)->getLocalZOrder() <= zOrder) ++pos;
    children.insert(pos, system);
    if (useTag) {
        system->setTag(childTag);
    } else {
        system->setName(std::string(childName));  // childName may be the child's own name
    }
    // Stored directly, since the child has already been inserted at its sorted place.
    system->storeLocalZOrder(zOrder);
    system->setOrderOfArrival(s_globalOrderOfArrival++);
    // Must come before insertChild and setBatchNode, as both refuse a system whose parent is not
    // this node.
    system->linkToListingParent(this);
    // A child joining a node that is already running would otherwise miss its enter calls and
    // never have its update scheduled.
    if (running) {
        system->onEnter();
        system->onEnterTransitionDidFinish();
    }

    // The new range starts where the previous child's ends: a neighbour at 250 with 100 particles
    // gives index 350, and a first child gets 0.
    int index = 0;
    if (pos > 0) {
        auto* before = static_cast<ParticleSystem*>(children.at(pos - 1));
        index = before->getAtlasIndex() + before->getTotalParticles();
    }
    insertChild(system, index);
    // Last, because insertChild refuses a system that already has this batch node.
    system->setBatchNode(this);
}

bool ParticleBatchNode::insertChild(ParticleSystem* system, int index) {
    if (!system || !textureAtlas) return false;
    // A range is made once, for a child being added: another would leave stale quads behind.
    if (system->getParent() != this || system->getBatchNode() == this) {
        logWarning("ParticleBatchNode: insertChild takes only a child being added; refused");
        return false;
    }
    system->setAtlasIndex(index);
    const int64_t total = system->getTotalParticles();
    const int64_t needed = textureAtlas->getTotalQuads() + total;
    if (needed > textureAtlas->getCapacity()) {
        if (!textureAtlas->resizeCapacity(needed)) return false;
        // needed - total is the old quad count, so with 300 quads in use and 100 new ones this
        // blanks 300 to 399.
        textureAtlas->fillWithEmptyQuadsFromIndex(needed - total, total);
    }
    if (index + total != textureAtlas->getTotalQuads()) textureAtlas->shiftQuadsFrom(index, index + total);
    textureAtlas->increaseTotalQuadsWith(total);
    // The system is already in the children list, so this gives the later children their raised
    // indexes too.
    updateAllAtlasIndexes();
    return true;
}

// Quads go first, while the system's atlas index still matches the layout. The batch link is
// cleared before Node::removeChild, which may release the system.
void ParticleBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child || !children.contains(child) || !textureAtlas) return;
    auto* system = static_cast<ParticleSystem*>(child);
    const int total = system->getTotalParticles();
    textureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), total);
    // The total has already dropped, so this blanks the vacated tail: removing 50 of 300 quads
    // clears 250 to 299.
    textureAtlas->fillWithEmptyQuadsFromIndex(textureAtlas->getTotalQuads(), total);
    system->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
    updateAllAtlasIndexes();
}

// The index is a position in the children list, not an atlas index; one out of range is ignored.
void ParticleBatchNode::removeChildAtIndex(int index, bool cleanup) {
    if (index < 0 || static_cast<size_t>(index) >= children.size()) return;
    removeChild(children.at(static_cast<size_t>(index)), cleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Links are cleared while the list still holds the children, so a system kept alive elsewhere
    // has no pointer back to this node.
    for (Node* child : children) static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    if (textureAtlas) textureAtlas->removeAllQuads();
}

// Moves the child within the list and its quads within the atlas. If its place stays the same,
// only the z order is stored.
void ParticleBatchNode::reorderChild(Node* child, int32_t zOrder) {
    if (!child || zOrder == child->getLocalZOrder()) return;
    const ssize_t oldPos = children.getIndex(child);
    if (oldPos < 0) return;
    // Counted with the child still listed. For z orders 1, 2, 3, raising the first to 2 gives
    // newPos 2, which drops to 1 once its own removal is allowed for.
    size_t newPos = 0;
    while (newPos < children.size() && children.at(newPos)->getLocalZOrder() <= zOrder) ++newPos;
    if (static_cast<size_t>(oldPos) < newPos) --newPos;  // its own removal shifts the place
    if (static_cast<size_t>(oldPos) != newPos && textureAtlas) {
        // Held while it is out of the list.
        RefPtr<ParticleSystem> system(static_cast<ParticleSystem*>(child));
        children.erase(static_cast<size_t>(oldPos));
        children.insert(newPos, system);
        // Read before the indexes are recomputed, since moveQuads needs both the old start and the
        // new one.
        const int oldIndex = system->getAtlasIndex();
        updateAllAtlasIndexes();
        textureAtlas->moveQuads(oldIndex, system->getTotalParticles(), system->getAtlasIndex());
        // A step of zero time passes the live particles to updateParticleQuad again without ageing
        // them.
        system->updateWithNoTime();
    }
    child->storeLocalZOrder(zOrder);
}

// Expects the system's total to be lowered already. For a range at 100 cut from 50 to 30, quads
// 130 to 149 are removed and 100 to 129 are blanked. A total that has not fallen, or a range
// outside the used quads, changes nothing.
void ParticleBatchNode::childRangeShrank(ParticleSystem* system, int oldTotal) {
    if (!system || !textureAtlas || !children.contains(system)) return;
    const int64_t start = system->getAtlasIndex();
    const int64_t total = system->getTotalParticles();
    const int64_t removed = oldTotal - total;
    if (removed <= 0 || start < 0 || start + oldTotal > textureAtlas->getTotalQuads()) return;
    textureAtlas->removeQuadsAtIndex(start + total, removed);
    textureAtlas->fillWithEmptyQuadsFromIndex(textureAtlas->getTotalQuads(), removed);
    // Their texture coordinates stay: the system's next particles draw with them.
    for (int64_t i = start; i < start + total; ++i) disableParticle(static_cast<int>(i));
    updateAllAtlasIndexes();
}

// Rewrites only the numbers; callers move the quads themselves. Totals of 100, 50 and 200 give
// indexes 0, 100 and 150.
void ParticleBatchNode::updateAllAtlasIndexes() {
    int index = 0;
    for (Node* child : children) {
        auto* system = static_cast<ParticleSystem*>(child);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

void ParticleBatchNode::disableParticle(int atlasQuadIndex) {
    // Checked against the capacity, not the used total, so a quad beyond the used ones may be
    // blanked too.
    if (!textureAtlas || atlasQuadIndex < 0 || atlasQuadIndex >= textureAtlas->getCapacity()) return;
    TexturedQuad& quad = textureAtlas->getQuads()[atlasQuadIndex];
    quad.br.vertices.x = quad.br.vertices.y = 0;
    quad.tr.vertices.x = quad.tr.vertices.y = 0;
    quad.tl.vertices.x = quad.tl.vertices.y = 0;
    quad.bl.vertices.x = quad.bl.vertices.y = 0;
}

// [SECTION] Texture and drawing

Texture2D* ParticleBatchNode::getTexture() const { return textureAtlas ? textureAtlas->getTexture() : nullptr; }

// Corrects only the premultiplied default when the texture's alpha is not premultiplied; a blend
// function chosen otherwise, such as additive, is kept.
void ParticleBatchNode::setTexture(Texture2D* texture) {
    if (!textureAtlas) return;
    textureAtlas->setTexture(texture);
    if (texture && !texture->hasPremultipliedAlpha() && blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

// Only the reference changes: no quads are copied and the children's indexes are not recomputed.
void ParticleBatchNode::setTextureAtlas(TextureAtlas* atlas) { textureAtlas = atlas; }

void ParticleBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    // The matrix is pushed for this draw alone, and the pop below leaves the stack as it was for
    // whatever is visited next.
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);
    draw(renderer, modelViewTransform, flags);
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !textureAtlas || textureAtlas->getTotalQuads() == 0) return;
    // The renderer receives the address of this member, so the command has to stay in place while
    // the renderer uses it.
    batchCommand.init(globalZOrder, getGLProgram(), blendFunc, textureAtlas, transform);
    renderer->addCommand(&batchCommand);
}

} // namespace ge
