// Sprite batch node on a real Mesa context: atlas growth, appending subtrees, sorting by
// swapping slots, removal, the dirty marking of batched sprites and the one batch command.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <vector>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace {

// Runs sprite batch nodes on a GL context and checks that three things stay in step: the list of
// descendants, the atlas index each sprite holds, and the quad in the atlas slot of that index.
// Adding a sprite appends it at once, while sorting by z and writing moved quads wait for the next
// visit. Tests therefore call visitBatch before they read a sorted order or a position. Removal
// closes the gap in the slots and cuts the removed sprites off from the batch node and its atlas.
ge::Texture2D* makeBatchTestTexture(int w, int h, unsigned char r = 255, unsigned char g = 255, unsigned char b = 255) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, w, h,
                          ge::Size(static_cast<float>(w), static_cast<float>(h)));
    texture->autorelease();
    return texture;
}

// Counts the walks over the children that transform setters start.
class CountingSprite : public ge::Sprite {
public:
    static CountingSprite* create(ge::Texture2D* texture) {
        auto* sprite = new CountingSprite();
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    // Calls are counted whatever the value is, so a test compares two readings and does not rely
    // on the absolute number.
    void setDirtyRecursively(bool value) override {
        walks++;
        ge::Sprite::setDirtyRecursively(value);
    }
    int walks = 0;
};

class SpriteBatchNodeTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
        texture = makeBatchTestTexture(16, 16);
        // The node asks for a capacity of 0 and still gets room for 29 quads, as the first test
        // checks. Children have to use this same texture object to be accepted.
        batch = ge::SpriteBatchNode::createWithTexture(texture, 0);
        ASSERT_NE(batch, nullptr);
    }
    void TearDown() override {
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    // The sprite is 4 wide with its anchor in the middle, so its left edge lies 2 to the left of
    // its position.
    ge::Sprite* sprite() { return ge::Sprite::createWithTexture(texture, ge::Rect(0, 0, 4, 4)); }
    void visitBatch() { batch->visit(renderer, ge::Mat4::IDENTITY, 1); }
    // Every descendant's atlas index is its position, and its slot holds its quad.
    void expectIndexesInOrder() {
        const auto& d = batch->getDescendants();
        // The loop below reads one slot for each descendant, so the sizes must agree before any
        // slot is read.
        ASSERT_EQ(static_cast<int64_t>(d.size()), batch->getTextureAtlas()->getTotalQuads());
        for (size_t i = 0; i < d.size(); ++i) {
            EXPECT_EQ(d[i]->getAtlasIndex(), static_cast<ssize_t>(i));
            const ge::TexturedQuad& slot = batch->getTextureAtlas()->getQuads()[i];
            EXPECT_FLOAT_EQ(slot.bl.vertices.x, d[i]->getQuad().bl.vertices.x) << "slot " << i;
            EXPECT_FLOAT_EQ(slot.bl.vertices.y, d[i]->getQuad().bl.vertices.y) << "slot " << i;
        }
    }

    ge::Renderer* renderer = nullptr;
    ge::Texture2D* texture = nullptr;
    ge::SpriteBatchNode* batch = nullptr;
};

// The atlas grows only when a sprite no longer fits: 29 sprites leave it at 29 and the 30th takes
// it to 40. The sizes agree with (29 + 1) * 4 / 3 = 40 and (40 + 1) * 4 / 3 = 54 in whole numbers.
TEST_F(SpriteBatchNodeTest, capacityStartsAt29AndGrowsByAThird) {
    ge::TextureAtlas* atlas = batch->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 29);
    const struct Step {
        int sprites;
        int64_t capacity;
    } steps[] = {{29, 29}, {30, 40}, {40, 40}, {41, 54}};
    int added = 0;
    for (const Step& s : steps) {
        // The count carries over from step to step, so the second step adds one sprite and not
        // thirty.
        while (added < s.sprites) {
            batch->addChild(sprite());
            added++;
        }
        EXPECT_EQ(atlas->getCapacity(), s.capacity) << s.sprites << " sprites";
        EXPECT_EQ(atlas->getTotalQuads(), s.sprites);
    }
    expectIndexesInOrder();
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}

TEST_F(SpriteBatchNodeTest, subtreeAppendsParentFirstAndSortsByZAtTheNextVisit) {
    ge::Sprite* parent = sprite();
    ge::Sprite* behind = sprite();
    ge::Sprite* front = sprite();
    parent->setPosition(10, 0);
    behind->setPosition(20, 0);
    front->setPosition(30, 0);
    parent->addChild(behind, -1);
    parent->addChild(front, 1);
    batch->addChild(parent);
    ASSERT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    // Before the visit the parent comes first and its children follow in the order they were
    // added, even the one with z -1.
    EXPECT_EQ(batch->getDescendants(), (std::vector<ge::Sprite*>{parent, behind, front}));
    EXPECT_EQ(parent->getAtlasIndex(), 0);
    EXPECT_EQ(parent->getBatchNode(), batch);
    EXPECT_EQ(behind->getBatchNode(), batch);

    visitBatch();
    // Sorting puts children with negative z before their parent and the others after it, so that
    // drawing the slots in order paints back to front.
    EXPECT_EQ(batch->getDescendants(), (std::vector<ge::Sprite*>{behind, parent, front}));
    expectIndexesInOrder();
    // The quads were written in batch space when the batch node drew.
    const float parentLeft = batch->getTextureAtlas()->getQuads()[1].bl.vertices.x;
    EXPECT_FLOAT_EQ(parentLeft, 10 - 2);  // anchor in the middle of the 4-wide sprite
    // The child's position counts from the parent's lower left corner, not from its anchor. That
    // corner is at 10 - 2 = 8 and the child's left edge at 20 - 2 = 18 within it, which makes 26.
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, 10 - 2 + 20 - 2);
}

TEST_F(SpriteBatchNodeTest, removingAMiddleSpriteShiftsLaterIndexesAndFreesTheSubtree) {
    std::vector<ge::Sprite*> s;
    for (int i = 0; i < 4; ++i) {
        s.push_back(sprite());
        batch->addChild(s.back());
    }
    ge::Sprite* child = sprite();
    s[1]->addChild(child);  // appended through the batched sprite
    ASSERT_EQ(batch->getTextureAtlas()->getTotalQuads(), 5);
    // The new child takes the last slot at first. The visit then moves it to index 2, straight
    // after its parent at 1, so that a subtree occupies neighbouring slots.
    EXPECT_EQ(child->getAtlasIndex(), 4);
    visitBatch();
    expectIndexesInOrder();
    ASSERT_EQ(child->getAtlasIndex(), 2);

    // Removal drops the batch node's hold, so the test needs its own to look at the sprite
    // afterwards. The child stays alive through its parent.
    s[1]->retain();
    batch->removeChild(s[1], true);
    // The sprite and its child both give up their slots: 5 - 2 = 3.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_EQ(batch->getDescendants(), (std::vector<ge::Sprite*>{s[0], s[2], s[3]}));
    expectIndexesInOrder();
    for (ge::Sprite* removed : {s[1], child}) {
        EXPECT_EQ(removed->getAtlasIndex(), -1);
        EXPECT_EQ(removed->getBatchNode(), nullptr);
        EXPECT_EQ(removed->getTextureAtlas(), nullptr);
    }
    // Self-rendering again: the local rectangle around the origin of its own space.
    EXPECT_FLOAT_EQ(s[1]->getQuad().tr.vertices.x, 4);
    s[1]->release();

    batch->removeChild(nullptr, true);  // nothing
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
}

TEST_F(SpriteBatchNodeTest, removeAllLeavesEveryFormerDescendantSelfRendering) {
    ge::Sprite* a = sprite();
    ge::Sprite* b = sprite();
    a->addChild(b);
    batch->addChild(a);
    // Both sprites are read after the node has let go of them, so each needs a hold until the end
    // of the test.
    a->retain();
    b->retain();
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(a->getBatchNode(), nullptr);
    // The second sprite is a grandchild and not a child of the batch node, so clearing the links
    // has to reach the whole subtree.
    EXPECT_EQ(b->getBatchNode(), nullptr);
    EXPECT_EQ(b->getAtlasIndex(), -1);
    a->release();
    b->release();
}

TEST_F(SpriteBatchNodeTest, aNewAtlasReachesTheBatchedSpritesSoTheOldOneMayGo) {
    ge::Sprite* s = sprite();
    batch->addChild(s);
    visitBatch();
    ge::TextureAtlas* fresh = ge::TextureAtlas::createWithTexture(texture, 8);
    ASSERT_NE(fresh, nullptr);
    batch->setTextureAtlas(fresh);  // the batch node held the old atlas's only count
    // Each batched sprite keeps its own pointer to the atlas. Were it not passed on, the sprite
    // would go on writing into the freed atlas.
    EXPECT_EQ(s->getTextureAtlas(), fresh);
    s->setPosition(5, 7);
    s->updateTransform();  // the moved sprite writes its quad into the atlas it was given
    ASSERT_EQ(fresh->getTotalQuads(), 1);
    EXPECT_FLOAT_EQ(fresh->getQuads()[0].bl.vertices.x, s->getQuad().bl.vertices.x);
    EXPECT_FLOAT_EQ(fresh->getQuads()[0].bl.vertices.y, s->getQuad().bl.vertices.y);
}

TEST_F(SpriteBatchNodeTest, reorderWithTheSameZDoesNothing) {
    ge::Sprite* a = sprite();
    ge::Sprite* b = sprite();
    a->setPosition(10, 0);
    b->setPosition(20, 0);
    batch->addChild(a, 1);
    batch->addChild(b, 2);
    visitBatch();
    // A child that is really reordered gets a new arrival number, so an unchanged number shows
    // that the call returned early.
    const int32_t arrival = a->getOrderOfArrival();
    batch->reorderChild(a, 1);
    EXPECT_EQ(a->getOrderOfArrival(), arrival);
    EXPECT_EQ(a->getLocalZOrder(), 1);
    // With z 3 the first sprite passes the second one, which has z 2. The second then owns slot 0,
    // with its left edge at 20 - 2 = 18.
    batch->reorderChild(a, 3);
    EXPECT_EQ(a->getLocalZOrder(), 3);
    visitBatch();
    // Neither sprite is dirty: their quads moved by swapping slots.
    EXPECT_EQ(batch->getDescendants(), (std::vector<ge::Sprite*>{b, a}));
    expectIndexesInOrder();
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, 20 - 2);
}

TEST_F(SpriteBatchNodeTest, setPositionTwiceWalksChildrenOnceAndTheSlotChangesOnlyWhenDrawn) {
    CountingSprite* parent = CountingSprite::create(texture);
    parent->addChild(sprite());
    batch->addChild(parent);
    visitBatch();
    // Building and the first visit may walk too, so the count starts here.
    const int walksBefore = parent->walks;
    const float slotBefore = batch->getTextureAtlas()->getQuads()[0].bl.vertices.x;

    parent->setPosition(50, 0);
    parent->setPosition(60, 0);
    // The first move marks the sprite dirty and walks the children. The second finds it dirty
    // already and skips the walk, since the subtree is marked until the next visit clears it.
    EXPECT_EQ(parent->walks - walksBefore, 1);
    EXPECT_TRUE(parent->isDirty());
    // Setting a position writes nothing to the atlas; the slot keeps its old corner until the
    // batch node is visited.
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, slotBefore);

    visitBatch();
    EXPECT_FALSE(parent->isDirty());
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, 60 - 8);  // 16 wide, centred
    parent->setPosition(70, 0);
    EXPECT_EQ(parent->walks - walksBefore, 2);  // a new frame walks again
}

TEST_F(SpriteBatchNodeTest, spriteUnderAnInvisibleParentCollapsesAndKeepsItsSlot) {
    ge::Sprite* parent = sprite();
    ge::Sprite* child = sprite();
    child->setPosition(5, 5);
    parent->addChild(child);
    batch->addChild(parent);
    visitBatch();
    const ssize_t slot = child->getAtlasIndex();
    // The corner must differ from zero now, or the zeros checked below would prove nothing.
    ASSERT_NE(batch->getTextureAtlas()->getQuads()[slot].tr.vertices.x, 0.0f);

    parent->setVisible(false);
    visitBatch();
    EXPECT_EQ(child->getAtlasIndex(), slot);
    const ge::TexturedQuad& q = batch->getTextureAtlas()->getQuads()[slot];
    // With all four corners in one point the quad covers no area and draws nothing. Keeping the
    // slot means that no other index has to shift when visibility changes.
    for (const ge::TexturedVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
        EXPECT_FLOAT_EQ(v->vertices.x, 0);
        EXPECT_FLOAT_EQ(v->vertices.y, 0);
        EXPECT_FLOAT_EQ(v->vertices.z, 0);
    }

    parent->setVisible(true);
    visitBatch();
    // The parent's left edge is at -2, the child's at 5 - 2 = 3 within it, and the child is 4
    // wide: -2 + 3 + 4 = 5.
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[slot].tr.vertices.x, -2 + (5 - 2) + 4);
}

TEST_F(SpriteBatchNodeTest, atlasIndexForChildFollowsTheParentAndTheSide) {
    ge::Sprite* first = sprite();
    batch->addChild(first);
    EXPECT_EQ(batch->atlasIndexForChild(first, 0), 0);

    ge::Sprite* parent = sprite();
    // The index is set by hand, so only the rule is tested. A first child with negative z takes
    // the parent's own index 5, which pushes the parent back, and one with z 0 or more takes 5 + 1
    // = 6.
    parent->setAtlasIndex(5);
    ge::Sprite* child = sprite();
    parent->Node::addChild(child, 0);  // self-rendering parent: plain bookkeeping
    const struct Case {
        int32_t z;
        ssize_t index;
    } cases[] = {{-1, 5}, {-20, 5}, {0, 6}, {3, 6}};
    for (const Case& c : cases) EXPECT_EQ(batch->atlasIndexForChild(child, c.z), c.index) << "z " << c.z;

    // After a sibling on the same side: one past that sibling's last descendant.
    ge::Sprite* second = sprite();
    second->setAtlasIndex(9);
    parent->Node::addChild(second, 1);
    // The sibling has no children, so it is its own last descendant and the result is 7 + 1 = 8.
    // The index 9 set on the second sprite plays no part.
    child->setAtlasIndex(7);
    EXPECT_EQ(batch->atlasIndexForChild(second, 1), 8);
    // The previous sibling is on the other side: just after the parent.
    EXPECT_EQ(batch->atlasIndexForChild(second, -1), 6);
}

TEST_F(SpriteBatchNodeTest, emptyNodeSubmitsNothingAndAThousandSpritesDrawOnce) {
    renderer->resetDrawCounters();
    // A visit without quads must submit no command, so the frame ends with no draw call.
    visitBatch();
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 0);

    ge::SpriteBatchNode* big = ge::SpriteBatchNode::createWithTexture(texture, 1000);
    for (int i = 0; i < 1000; ++i) big->addChild(sprite());
    renderer->resetDrawCounters();
    big->visit(renderer, ge::Mat4::IDENTITY, 1);
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    // Each sprite is drawn as two triangles of three vertices, so 1000 sprites give 6000.
    EXPECT_EQ(renderer->getDrawnVertexCount(), 6000);
}

TEST_F(SpriteBatchNodeTest, drawsItsSpritesPixels) {
    ge::Texture2D* green = makeBatchTestTexture(2, 2, 0, 255, 0);
    ge::SpriteBatchNode* node = ge::SpriteBatchNode::createWithTexture(green, 0);
    ge::Sprite* s = ge::Sprite::createWithTexture(green);
    // The anchor in the corner puts the 2 x 2 box at 0 to 2 on both axes.
    s->setAnchorPoint(ge::Vec2(0, 0));
    node->addChild(s);
    // Maps the sprite's 2 x 2 box to the right half of clip space (projection is the identity).
    ge::Mat4 toClip;
    ge::Mat4::createTranslation(0, -1, 0, &toClip);
    ge::Mat4 scale;
    ge::Mat4::createScale(ge::Vec3(0.5f, 1.0f, 1.0f), &scale);
    // The scale applies first and the translation second: x from 0 to 2 becomes 0 to 1, and y from
    // 0 to 2 becomes -1 to 1.
    node->visit(renderer, toClip * scale, 1);
    renderer->render();
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 255, 0, 255}));
    // This pixel lies in the left half, outside the sprite, and keeps the cleared colour.
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(SpriteBatchNodeTest, refusesChildrenItCannotDraw) {
    batch->addChild(ge::Node::create());
    // One command draws the whole batch with one texture, so a sprite with another texture object
    // is refused, just as a plain node is. The refusal leaves no trace in the children, the atlas
    // or the sprite.
    ge::Sprite* foreign = ge::Sprite::createWithTexture(makeBatchTestTexture(4, 4));
    batch->addChild(foreign);
    EXPECT_EQ(batch->getChildrenCount(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(foreign->getBatchNode(), nullptr);
    EXPECT_EQ(ge::SpriteBatchNode::createWithTexture(nullptr, 0), nullptr);
    EXPECT_EQ(ge::SpriteBatchNode::create("missing.png", 0), nullptr);
}

TEST_F(SpriteBatchNodeTest, insertQuadAndAddWithoutQuadKeepTheirOwnIndexes) {
    ge::Sprite* placed = sprite();
    placed->setPosition(3, 3);
    batch->insertQuadFromSprite(placed, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(placed->getAtlasIndex(), 0);
    // This call writes a quad into the atlas without making the sprite a child or a descendant, so
    // slots and descendants do not match afterwards.
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[0].bl.vertices.x, 3 - 2);

    ge::Sprite* a = sprite();
    ge::Sprite* b = sprite();
    batch->addSpriteWithoutQuad(a, 4, 0);
    batch->addSpriteWithoutQuad(b, 2, 0);
    // The list is ordered by the given atlas index, so index 2 comes before index 4 although it
    // was added later. Both sprites become children, but the atlas still holds just the one quad
    // inserted above.
    EXPECT_EQ(batch->getDescendants(), (std::vector<ge::Sprite*>{b, a}));
    EXPECT_EQ(a->getAtlasIndex(), 4);
    EXPECT_EQ(batch->getChildrenCount(), 2);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
}

} // namespace
