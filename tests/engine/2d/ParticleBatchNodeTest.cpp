// ge::ParticleBatchNode on a real Mesa context: the children's atlas ranges through adding,
// removing and reordering, joining and leaving, refused children, and one draw for them all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/ParticleBatchNode.h"
#include "2d/ParticleSystemQuad.h"
#include "engine/2d/ParticleTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

// Fixture whose tests share one 2 x 2 white texture and one batch node with room for 50 quads. The
// helpers build systems on that same texture and read back where the batch node has placed them in
// its atlas.
class ParticleBatchNodeTest : public particletest::ParticleGLTest {
protected:
    void SetUp() override {
        particletest::ParticleGLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on to create a texture after a failed setup.
        if (HasFatalFailure()) return;
        texture = solidTexture(2, 2, 255, 255, 255);
        batch = ge::ParticleBatchNode::createWithTexture(texture, 50);
        ASSERT_NE(batch, nullptr);
    }
    // Start size 2 makes a particle's quad reach 1 unit to either side of its centre, which is
    // where the corner values expected below come from. The count decides how many atlas quads the
    // system takes up.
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
    // Pairs each child's name with its first quad, in child order, so that one comparison checks
    // both the order and the offsets. The cast is unchecked: the batch node may hold nothing but
    // particle systems when this is called.
    std::vector<std::pair<std::string, int>> ranges() const {
        std::vector<std::pair<std::string, int>> out;
        for (ge::Node* child : batch->getChildren()) {
            out.emplace_back(child->getName(), static_cast<ge::ParticleSystem*>(child)->getAtlasIndex());
        }
        return out;
    }
    using Ranges = std::vector<std::pair<std::string, int>>;

    ge::Texture2D* texture = nullptr;
    ge::ParticleBatchNode* batch = nullptr;
};

TEST_F(ParticleBatchNodeTest, childrenKeepZOrderThenArrivalAndRangesFollowTheOrder) {
    batch->addChild(system(10, "a"), 0);
    batch->addChild(system(20, "b"), 0);
    EXPECT_EQ(ranges(), (Ranges{{"a", 0}, {"b", 10}}));
    // The z of -1 puts c in front of both, so its 5 quads push a from 0 to 5 and b from 10 to 15.
    // The total is 5 + 10 + 20 = 35.
    batch->addChild(system(5, "c"), -1);
    EXPECT_EQ(ranges(), (Ranges{{"c", 0}, {"a", 5}, {"b", 15}}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 35);

    // Removing the middle child closes the gap.
    batch->removeChild(batch->getChildByName("a"), true);
    // b moves down by the 10 quads that a held, from 15 to 5, and the total drops from 35 to 25.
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
    // 700 quads do not fit in 500, and the capacity becomes 700 with nothing to spare. The next
    // child therefore has to grow the atlas again, to 700 + 30 = 730.
    big->addChild(system(700, "big"));
    EXPECT_EQ(big->getTextureAtlas()->getCapacity(), 700);
    EXPECT_EQ(big->getTextureAtlas()->getTotalQuads(), 700);
    big->addChild(system(30, "more"));
    EXPECT_EQ(big->getTextureAtlas()->getCapacity(), 730);
}

TEST_F(ParticleBatchNodeTest, refusesWhatItCannotBatch) {
    ge::Node* plainNode = ge::Node::create();
    ge::ParticleSystem* simulatedOnly = ge::ParticleSystem::createWithTotalParticles(3);
    // This system alone asks for the maximum capacity, so together with the 10 quads of "first" it
    // would go 10 over. That is why "first" has to be added before it.
    ge::ParticleSystemQuad* tooBig = system(static_cast<int>(ge::TextureAtlas::kMaxCapacity));
    batch->addChild(system(10, "first"));
    // The three fail for different reasons: one is no particle system, one is a particle system
    // but not a quad system, and one is too large. A refused child must stay without a parent.
    for (ge::Node* child : std::vector<ge::Node*>{plainNode, simulatedOnly, tooBig}) {
        batch->addChild(child);
        EXPECT_EQ(child->getParent(), nullptr);
    }
    EXPECT_EQ(tooBig->getBatchNode(), nullptr);
    EXPECT_NE(tooBig->getQuads(), nullptr);  // still drawing itself
    EXPECT_EQ(batch->getChildrenCount(), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 10);
    // The capacity is still 50, so the oversized child was turned away without the atlas being
    // enlarged for it.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 50);

    // Growth while batched would run past the range the batch node holds for it.
    auto* first = static_cast<ge::ParticleSystemQuad*>(batch->getChildByName("first"));
    first->setTotalParticles(11);
    EXPECT_EQ(first->getTotalParticles(), 10);
    // Shrinking stays inside the 10 quads already held, so unlike the request for 11 it is
    // accepted.
    first->setTotalParticles(6);
    EXPECT_EQ(first->getTotalParticles(), 6);
}

TEST_F(ParticleBatchNodeTest, joiningCopiesTheQuadsAndLeavingGivesFreshBuffers) {
    // "front" takes quads 0 to 3, so the first quad of s is number 4 in the atlas.
    batch->addChild(system(4, "front"));
    ge::ParticleSystemQuad* s = system(3, "s");
    s->setSourcePosition(ge::Vec2(7, 9));
    s->addParticle();
    // A step of zero seconds writes the quad without moving the particle: centre (7, 9) and size 2
    // give a left edge of 6 and a top edge of 10.
    s->update(0);
    ASSERT_FLOAT_EQ(s->getQuads()[0].bl.vertices.x, 6);
    batch->addChild(s);
    EXPECT_EQ(s->getBatchNode(), batch);
    EXPECT_EQ(s->getQuads(), nullptr);
    EXPECT_EQ(s->getVertexBuffer(), 0u);
    // This pointer is used until the child leaves, which requires that the atlas does not
    // reallocate. The 4 + 3 quads in use stay well below the capacity of 50.
    const ge::TexturedQuad* atlasQuads = batch->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(atlasQuads[4].bl.vertices.x, 6);
    EXPECT_FLOAT_EQ(atlasQuads[4].tr.vertices.y, 10);

    // While batched, quads are written at the system's range and offset by its position.
    s->setPositionType(ge::ParticleSystem::PositionType::GROUPED);
    s->setPosition(100, 0);
    s->update(0);
    EXPECT_FLOAT_EQ(atlasQuads[4].bl.vertices.x, 106);
    // With no emission, the update after the reset cannot bring in a new particle that would fill
    // the quad again.
    s->setEmissionRate(0);
    s->resetSystem();
    s->update(0);
    EXPECT_EQ(atlasQuads[4].bl.vertices.x, 0);  // the dead particle's quad is disabled

    ge::Texture2D* other = solidTexture(4, 4, 0, 0, 255);
    batch->setTexture(other);
    // The test's own reference keeps s alive once the batch node lets go of it; the release at the
    // end balances it.
    s->retain();
    batch->removeChild(s, true);
    EXPECT_EQ(s->getBatchNode(), nullptr);
    ASSERT_NE(s->getQuads(), nullptr);
    EXPECT_EQ(s->getQuads()[0].bl.vertices.x, 0);
    EXPECT_NE(s->getVertexBuffer(), 0u);
    // The texture was changed on the batch node while s was a child, and s leaves with the new
    // one, not the one it was created with.
    EXPECT_EQ(s->getTexture(), other);
    s->release();
}

TEST_F(ParticleBatchNodeTest, oneDrawForAllChildrenAndNoneOnceEmptied) {
    ge::ParticleSystemQuad* left = system(2, "left");
    ge::ParticleSystemQuad* right = system(2, "right");
    // The quads cover x from 3 to 5 and from 11 to 13, which leaves the pixel at (8, 2) as
    // untouched background.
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
    // The scale is applied first and the shift second, so x = 4 becomes 4 * 2 / 16 - 1 = -0.5, a
    // quarter of the way across the framebuffer.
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
    // The batch node itself is still drawable, but with no quads in its atlas it must not cost a
    // draw call.
    batch->draw(renderer, toClip * scale, 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 0);
}

} // namespace
