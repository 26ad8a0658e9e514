// ge::ParticleBatchNode on a real Mesa context: the children's atlas ranges through adding,
// removing and reordering, joining and leaving, refused children, and one draw for them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "base/AutoreleasePool.h"
#include "engine/base/StdoutCapture.h"
#include "engine/2d/particles/ParticleTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

class ParticleBatchNodeTest : public particletest::ParticleGLTest {
protected:
    void SetUp() override {
        particletest::ParticleGLTest::SetUp();
        if (HasFatalFailure()) return;
        texture = solidTexture(2, 2, 255, 255, 255);
        batch = ge::ParticleBatchNode::createWithTexture(texture, 50);
        ASSERT_NE(batch, nullptr);
    }
    ge::ParticleSystemQuad* system(int count, const std::string& name = "") {
        ge::ParticleSystemQuad* s = ge::ParticleSystemQuad::createWithTotalParticles(count);
        s->setName(name);
        s->setTexture(texture);
        s->setLife(10);
        s->setStartSize(2);
        s->setEndSize(-1);
        s->setStartColor(ge::Color4F(1, 1, 1, 1));
        s->setEndColor(ge::Color4F(1, 1, 1, 1));
        return s;
    }
    std::vector<std::pair<std::string, int>> ranges() const {
        std::vector<std::pair<std::string, int>> out;
        for (ge::Node* child : batch->getChildren()) {
            out.emplace_back(child->getName(), static_cast<ge::ParticleSystem*>(child)->getAtlasIndex());
        }
        return out;
    }
    using Ranges = std::vector<std::pair<std::string, int>>;

    void TearDown() override {
        ge::TextureAtlas::setMaxCapacity(0);
        particletest::ParticleGLTest::TearDown();
    }

    ge::Texture2D* texture = nullptr;
    ge::ParticleBatchNode* batch = nullptr;
};

TEST_F(ParticleBatchNodeTest, childrenKeepZOrderThenArrivalAndRangesFollowTheOrder) {
    batch->addChild(system(10, "a"), 0);
    batch->addChild(system(20, "b"), 0);
    EXPECT_EQ(ranges(), (Ranges{{"a", 0}, {"b", 10}}));
    batch->addChild(system(5, "c"), -1);
    EXPECT_EQ(ranges(), (Ranges{{"c", 0}, {"a", 5}, {"b", 15}}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 35);

    // Removing the middle child closes the gap.
    batch->removeChild(batch->getChildByName("a"), true);
    EXPECT_EQ(ranges(), (Ranges{{"c", 0}, {"b", 5}}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 25);

    // Reordering to the same z does nothing; to a higher z moves the range behind the others.
    batch->reorderChild(batch->getChildByName("c"), -1);
    EXPECT_EQ(ranges(), (Ranges{{"c", 0}, {"b", 5}}));
    batch->reorderChild(batch->getChildByName("c"), 3);
    EXPECT_EQ(ranges(), (Ranges{{"b", 0}, {"c", 20}}));
    EXPECT_EQ(batch->getChildByName("c")->getLocalZOrder(), 3);
}

TEST_F(ParticleBatchNodeTest, atlasGrowsToExactlyWhatAnInsertionNeeds) {
    ge::ParticleBatchNode* big = ge::ParticleBatchNode::createWithTexture(texture, 500);
    big->addChild(system(700, "big"));
    EXPECT_EQ(big->getTextureAtlas()->getCapacity(), 700);
    EXPECT_EQ(big->getTextureAtlas()->getTotalQuads(), 700);
    big->addChild(system(30, "more"));
    EXPECT_EQ(big->getTextureAtlas()->getCapacity(), 730);
}

TEST_F(ParticleBatchNodeTest, refusesWhatItCannotBatch) {
    ge::Node* plainNode = ge::Node::create();
    ge::ParticleSystem* simulatedOnly = ge::ParticleSystem::createWithTotalParticles(3);
    // Past the atlas limit, lowered here, a child is refused.
    ge::TextureAtlas::setMaxCapacity(60);
    ge::ParticleSystemQuad* tooBig = system(51);
    batch->addChild(system(10, "first"));
    for (ge::Node* child : std::vector<ge::Node*>{plainNode, simulatedOnly, tooBig}) {
        batch->addChild(child);
        EXPECT_EQ(child->getParent(), nullptr);
    }
    EXPECT_EQ(tooBig->getBatchNode(), nullptr);
    EXPECT_NE(tooBig->getQuads(), nullptr);  // still drawing itself
    EXPECT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 10);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 50);

    // Growth while batched would run past the range the batch node holds for it.
    auto* first = static_cast<ge::ParticleSystemQuad*>(batch->getChildByName("first"));
    first->setTotalParticles(11);
    EXPECT_EQ(first->getTotalParticles(), 10);
    first->setTotalParticles(6);
    EXPECT_EQ(first->getTotalParticles(), 6);
}

TEST_F(ParticleBatchNodeTest, aChildShrinkingWhileBatchedShrinksItsRangeAndLeavesNoStaleQuads) {
    ge::ParticleBatchNode* small = ge::ParticleBatchNode::createWithTexture(texture, 10);
    ge::ParticleSystemQuad* a = system(10, "a");
    ge::ParticleSystemQuad* b = system(20, "b");
    small->addChild(a);
    small->addChild(b);
    for (ge::ParticleSystemQuad* s : {a, b}) {
        s->setSourcePosition(ge::Vec2(5, 5));
        while (s->addParticle()) {
        }
        s->update(0);
    }
    ge::TextureAtlas* atlas = small->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 30);

    a->setTotalParticles(5);
    a->update(0.1f);
    b->update(0.1f);
    EXPECT_EQ(a->getTotalParticles(), 5);
    EXPECT_EQ(atlas->getTotalQuads(), 25) << "the quads are the children's totals";
    EXPECT_EQ(b->getAtlasIndex(), 5);

    small->removeChild(a, true);
    EXPECT_EQ(atlas->getTotalQuads(), 20);
    EXPECT_EQ(b->getAtlasIndex(), 0);
    // Nothing past b's range keeps geometry that would be drawn.
    for (int64_t i = 20; i < atlas->getCapacity(); ++i) {
        const ge::TexturedQuad& q = atlas->getQuads()[i];
        EXPECT_TRUE(q.bl.vertices.x == 0 && q.tr.vertices.x == 0 && q.tr.vertices.y == 0) << "quad " << i;
    }
    // b's particles come back into its own range.
    b->setEmissionRate(1000);
    b->update(0.1f);
    EXPECT_GT(b->getParticleCount(), 0);
    for (int64_t i = 20; i < atlas->getCapacity(); ++i) EXPECT_EQ(atlas->getQuads()[i].tr.vertices.x, 0) << i;
}

TEST_F(ParticleBatchNodeTest, childrenOfMoreThanSixteenThousandParticlesAreBatchedAndDrawn) {
    ge::ParticleSystemQuad* big = system(20000, "big");
    big->setSourcePosition(ge::Vec2(12, 8));
    batch->addChild(system(10, "first"));
    batch->addChild(big);
    ASSERT_EQ(big->getBatchNode(), batch);
    EXPECT_EQ(big->getAtlasIndex(), 10);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 20010);
    // The particle written last lands past the first 16,384 quads of the atlas.
    while (big->addParticle()) {
    }
    big->update(0);
    batch->setBlendFunc(ge::BlendFunc::DISABLE);
    ge::Mat4 toClip;
    ge::Mat4::createTranslation(-1, -1, 0, &toClip);
    ge::Mat4 scale;
    ge::Mat4::createScale(ge::Vec3(2.0f / kSize, 2.0f / kSize, 1), &scale);
    // Only the last particle keeps its place: the others are disabled.
    for (int i = 0; i < 19999; ++i) batch->disableParticle(10 + i);
    batch->draw(renderer, toClip * scale, 0);
    renderer->render();
    EXPECT_EQ(pixel(12, 8)[0], 255);
    EXPECT_EQ(pixel(4, 8)[0], 0);
}

TEST_F(ParticleBatchNodeTest, joiningCopiesTheQuadsAndLeavingGivesFreshBuffers) {
    batch->addChild(system(4, "front"));
    ge::ParticleSystemQuad* s = system(3, "s");
    s->setSourcePosition(ge::Vec2(7, 9));
    s->addParticle();
    s->update(0);
    ASSERT_FLOAT_EQ(s->getQuads()[0].bl.vertices.x, 6);
    batch->addChild(s);
    EXPECT_EQ(s->getBatchNode(), batch);
    EXPECT_EQ(s->getQuads(), nullptr);
    EXPECT_EQ(s->getVertexBuffer(), 0u);
    const ge::TexturedQuad* atlasQuads = batch->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(atlasQuads[4].bl.vertices.x, 6);
    EXPECT_FLOAT_EQ(atlasQuads[4].tr.vertices.y, 10);

    // While batched, quads are written at the system's range and offset by its position.
    s->setPositionType(ge::ParticleSystem::PositionType::GROUPED);
    s->setPosition(100, 0);
    s->update(0);
    EXPECT_FLOAT_EQ(atlasQuads[4].bl.vertices.x, 106);
    s->setEmissionRate(0);
    s->resetSystem();
    s->update(0);
    EXPECT_EQ(atlasQuads[4].bl.vertices.x, 0);  // the dead particle's quad is disabled

    ge::Texture2D* other = solidTexture(4, 4, 0, 0, 255);
    batch->setTexture(other);
    s->retain();
    batch->removeChild(s, true);
    EXPECT_EQ(s->getBatchNode(), nullptr);
    ASSERT_NE(s->getQuads(), nullptr);
    EXPECT_EQ(s->getQuads()[0].bl.vertices.x, 0);
    EXPECT_NE(s->getVertexBuffer(), 0u);
    EXPECT_EQ(s->getTexture(), other);
    s->release();
}

TEST_F(ParticleBatchNodeTest, aSystemHeldElsewhereLetsGoOfItsBatchNodeWhenTheNodeDies) {
    ge::ParticleSystemQuad* s = system(3, "s");
    s->retain();
    {
        ge::AutoreleasePool scope("batch node of the test");
        ge::ParticleBatchNode* own = ge::ParticleBatchNode::createWithTexture(texture, 10);
        ASSERT_NE(own, nullptr);
        own->addChild(s);
        ASSERT_EQ(s->getBatchNode(), own);
    }  // the pool held the batch node's only count
    EXPECT_EQ(s->getBatchNode(), nullptr);
    // Stepping and drawing go to the system's own buffers, not the freed node's atlas.
    s->setSourcePosition(ge::Vec2(7, 9));
    s->addParticle();
    s->update(0);
    ASSERT_NE(s->getQuads(), nullptr);
    EXPECT_FLOAT_EQ(s->getQuads()[0].bl.vertices.x, 6);
    s->release();
}

TEST_F(ParticleBatchNodeTest, oneDrawForAllChildrenAndNoneOnceEmptied) {
    ge::ParticleSystemQuad* left = system(2, "left");
    ge::ParticleSystemQuad* right = system(2, "right");
    left->setSourcePosition(ge::Vec2(4, 8));
    right->setSourcePosition(ge::Vec2(12, 8));
    batch->addChild(left);
    batch->addChild(right);
    batch->setBlendFunc(ge::BlendFunc::DISABLE);
    for (ge::ParticleSystemQuad* s : {left, right}) {
        s->addParticle();
        s->update(0);
    }
    // Points 0..16 onto the 16 x 16 framebuffer (the projection is the identity here).
    ge::Mat4 toClip;
    ge::Mat4::createTranslation(-1, -1, 0, &toClip);
    ge::Mat4 scale;
    ge::Mat4::createScale(ge::Vec3(2.0f / kSize, 2.0f / kSize, 1), &scale);

    renderer->resetDrawCounters();
    batch->draw(renderer, toClip * scale, 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_EQ(pixel(4, 8)[0], 255);
    EXPECT_EQ(pixel(12, 8)[0], 255);
    EXPECT_EQ(pixel(8, 2)[0], 0);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(left->getBatchNode(), nullptr);
    renderer->resetDrawCounters();
    batch->draw(renderer, toClip * scale, 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 0);
}

// The batch link is not held: only adding the system to the batch node sets it. One set by
// hand (a script's setBatchNode) would dangle once that batch node goes.
TEST_F(ParticleBatchNodeTest, aBatchNodeSetByHandIsRefusedAndTheSystemKeepsDrawingItself) {
    ge::ParticleSystemQuad* s = system(10, "s");
    s->retain();
    ge::ParticleBatchNode* other = ge::ParticleBatchNode::createWithTexture(texture, 10);
    const std::string said = getest::captureStderr([&] { s->setBatchNode(other); });
    EXPECT_EQ(said, "warning: ParticleSystem: a batch node is set by adding the system to it; refused\n");
    ge::ParticleSystem* simulatedOnly = ge::ParticleSystem::createWithTotalParticles(3);
    simulatedOnly->setBatchNode(other);
    EXPECT_EQ(simulatedOnly->getBatchNode(), nullptr);
    EXPECT_EQ(s->getBatchNode(), nullptr);
    EXPECT_NE(s->getQuads(), nullptr);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();  // the other batch node goes
    s->setSourcePosition(ge::Vec2(5, 5));
    while (s->addParticle()) {
    }
    s->update(0.1f);
    EXPECT_EQ(s->getParticleCount(), 10);
    s->release();
}

// Shrunk, batched, left and grown back: the buffers it gets on leaving hold every particle
// slot it still has, so the count may grow back into them.
TEST_F(ParticleBatchNodeTest, aSystemThatShrankJoinedAndLeftGrowsBackIntoBuffersForAllItsSlots) {
    ge::ParticleSystemQuad* s = system(20, "s");
    s->retain();
    s->setTotalParticles(5);
    batch->addChild(s);
    batch->removeChild(s, false);
    s->setTotalParticles(20);
    ASSERT_EQ(s->getTotalParticles(), 20);
    s->setSourcePosition(ge::Vec2(5, 5));
    while (s->addParticle()) {
    }
    ASSERT_EQ(s->getParticleCount(), 20);
    s->update(0.1f);
    // The last particle's quad has its geometry, in the system's own buffer.
    EXPECT_NE(s->getQuads()[19].tr.vertices.x, 0.0f);
    s->release();
}

// A child's range is made once, when it is added; a second insertion of it, or a new count
// for it while batched, would leave ranges that no longer match the children.
TEST_F(ParticleBatchNodeTest, aBatchedChildIsNeitherInsertedAgainNorReinitialised) {
    ge::ParticleSystemQuad* a = system(10, "a");
    ge::ParticleSystemQuad* b = system(5, "b");
    batch->addChild(a);
    batch->addChild(b);
    ge::TextureAtlas* atlas = batch->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 15);
    const std::string said = getest::captureStderr([&] {
        EXPECT_FALSE(batch->insertChild(a, 0));
        EXPECT_FALSE(batch->insertChild(system(3), 0));  // not a child
        EXPECT_FALSE(a->initWithParticleCount(30));
    });
    EXPECT_EQ(said,
              "warning: ParticleBatchNode: insertChild takes only a child being added; refused\n"
              "warning: ParticleBatchNode: insertChild takes only a child being added; refused\n"
              "warning: ParticleSystem: not re-initialised while in a particle batch node; remove it first\n");
    EXPECT_EQ(atlas->getTotalQuads(), 15);
    EXPECT_EQ(ranges(), (Ranges{{"a", 0}, {"b", 10}}));
    EXPECT_EQ(a->getTotalParticles(), 10);

    // Every particle lives and dies: nothing stays drawn past the children's ranges.
    for (ge::ParticleSystemQuad* s : {a, b}) {
        s->setSourcePosition(ge::Vec2(5, 5));
        s->setLife(0.05f);
        s->setLifeVar(0);
        while (s->addParticle()) {
        }
        s->stopSystem();
    }
    for (int i = 0; i < 5; ++i) {
        a->update(0.5f);
        b->update(0.5f);
    }
    EXPECT_EQ(a->getParticleCount(), 0);
    EXPECT_EQ(b->getParticleCount(), 0);
    for (int64_t i = 0; i < atlas->getCapacity(); ++i) {
        const ge::TexturedQuad& q = atlas->getQuads()[i];
        EXPECT_TRUE(q.bl.vertices.x == q.tr.vertices.x && q.bl.vertices.y == q.tr.vertices.y) << "quad " << i;
    }
}

} // namespace
