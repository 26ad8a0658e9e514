// ge::ParticleSystemQuad on a real Mesa context: quad colours and corners, texture coordinates,
// resizing the particle count, what is drawn and when nothing is.
#include <gtest/gtest.h>

#include <string>

#include "2d/particles/ParticleSystemQuad.h"
#include "engine/2d/particles/ParticleTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

// The helpers remove chance and time from the tests: a single particle with fixed values, and a
// matrix that lets positions be read as framebuffer pixels.
class ParticleSystemQuadTest : public particletest::ParticleGLTest {
protected:
    // One still particle of the given colour, size and spin at the emitter's origin.
    ge::ParticleSystemQuad* oneParticle(const ge::Color4F& color, float size, float spin, int capacity = 4) {
        // EXPECT is used in this helper because ASSERT needs a function that returns void.
        ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(capacity);
        EXPECT_NE(system, nullptr);
        // Long enough for the particle to outlive the zero-length updates that the tests make.
        system->setLife(10);
        system->setStartColor(color);
        // Start and end values are equal, so colour and spin do not drift with age.
        system->setEndColor(color);
        system->setStartSize(size);
        system->setEndSize(ge::ParticleSystem::kStartSizeEqualToEndSize);
        system->setStartSpin(spin);
        system->setEndSpin(spin);
        // Added by hand rather than by the emission rate, so there is exactly one particle and its
        // quad is number 0.
        EXPECT_TRUE(system->addParticle());
        return system;
    }
    // Points 0..16 onto the 16 x 16 framebuffer.
    static ge::Mat4 toFramebuffer() {
        // The scale, on the right, applies first: a point at 8 becomes 8 * 2 / 16 = 1, and the
        // translation moves it to 0, the middle of clip space. Points 0 and 16 land on -1 and 1.
        ge::Mat4 toClip;
        ge::Mat4::createTranslation(-1, -1, 0, &toClip);
        ge::Mat4 scale;
        ge::Mat4::createScale(ge::Vec3(2.0f / kSize, 2.0f / kSize, 1), &scale);
        return toClip * scale;
    }
};

// With the flag set, colour is multiplied by alpha: red is 1 * 0.5 * 255 = 127.5, stored as 127,
// and green 0.5 * 0.5 * 255 = 63.75, stored as 63. Without it, red stays 255 and green is 127.
// Alpha is the same either way.
TEST_F(ParticleSystemQuadTest, colourBytesFollowOpacityModifyRGB) {
    struct Case {
        bool modify;
        ge::Color4B expected;
    } cases[] = {{true, ge::Color4B(127, 63, 0, 127)}, {false, ge::Color4B(255, 127, 0, 127)}};
    for (const Case& c : cases) {
        ge::ParticleSystemQuad* system = oneParticle(ge::Color4F(1, 0.5f, 0, 0.5f), 4, 0);
        system->setOpacityModifyRGB(c.modify);
        // A step of zero seconds fills in the quads without ageing the particle.
        system->update(0);
        const ge::TexturedQuad& q = system->getQuads()[0];
        for (const ge::TexturedVertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            EXPECT_EQ(v->colors, c.expected) << "modify " << c.modify;
        }
    }
}

// A positive spin turns clockwise with y pointing up. At 90 degrees the bottom left corner (-5,
// -5) moves to (-5, 5), where the top left one was. The corners lie 5 from the centre on each
// axis, half the size of 10.
TEST_F(ParticleSystemQuadTest, spinTurnsTheCornersAroundTheParticle) {
    struct Case {
        float spin;
        ge::Vec2 bl, br, tl, tr;
    } cases[] = {
        {0, {-5, -5}, {5, -5}, {-5, 5}, {5, 5}},
        {90, {-5, 5}, {-5, -5}, {5, 5}, {5, -5}},
        {180, {5, 5}, {-5, 5}, {5, -5}, {-5, -5}},
    };
    for (const Case& c : cases) {
        ge::ParticleSystemQuad* system = oneParticle(ge::Color4F(1, 1, 1, 1), 10, c.spin);
        system->update(0);
        const ge::TexturedQuad& q = system->getQuads()[0];
        const std::pair<const ge::TexturedVertex*, ge::Vec2> corners[] = {
            {&q.bl, c.bl}, {&q.br, c.br}, {&q.tl, c.tl}, {&q.tr, c.tr}};
        for (const auto& corner : corners) {
            // The sine and cosine of a quarter turn are not exact in floating point, hence the
            // tolerance.
            EXPECT_NEAR(corner.first->vertices.x, corner.second.x, 1e-4f) << "spin " << c.spin;
            EXPECT_NEAR(corner.first->vertices.y, corner.second.y, 1e-4f) << "spin " << c.spin;
        }
    }
}

// The rectangle is in pixels and the coordinates are fractions of the texture. For (16, 8, 32, 16)
// on 64 x 32, left is 16 / 64 = 0.25, right 48 / 64 = 0.75, top 8 / 32 = 0.25 and bottom 24 / 32 =
// 0.75. The v coordinate grows downwards, so the bottom corners take the larger value.
TEST_F(ParticleSystemQuadTest, textureRectangleGivesTheCoordinatesOfEveryQuad) {
    ge::Texture2D* texture = solidTexture(64, 32, 255, 255, 255);
    struct Case {
        ge::Rect rect;
        float left, right, top, bottom;
    } cases[] = {
        {ge::Rect(0, 0, 64, 32), 0, 1, 0, 1},
        {ge::Rect(16, 8, 32, 16), 0.25f, 0.75f, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(3);
        system->setTextureWithRect(texture, c.rect);
        // No particle was added and no update was run: setting the rectangle writes the
        // coordinates into all quads of the storage at once.
        for (int i = 0; i < 3; ++i) {
            const ge::TexturedQuad& q = system->getQuads()[i];
            EXPECT_FLOAT_EQ(q.bl.texCoords.u, c.left);
            EXPECT_FLOAT_EQ(q.bl.texCoords.v, c.bottom);
            EXPECT_FLOAT_EQ(q.br.texCoords.u, c.right);
            EXPECT_FLOAT_EQ(q.br.texCoords.v, c.bottom);
            EXPECT_FLOAT_EQ(q.tl.texCoords.u, c.left);
            EXPECT_FLOAT_EQ(q.tl.texCoords.v, c.top);
            EXPECT_FLOAT_EQ(q.tr.texCoords.u, c.right);
            EXPECT_FLOAT_EQ(q.tr.texCoords.v, c.top);
        }
    }
}

TEST_F(ParticleSystemQuadTest, drawsItsLiveParticlesAndNothingWithoutParticlesOrTexture) {
    struct Case {
        const char* name;
        bool texture;
        bool particle;
        bool drawn;
    } cases[] = {
        {"textured particle", true, true, true},
        {"no live particle", true, false, false},
        {"no texture", false, true, false},
    };
    for (const Case& c : cases) {
        // Clears the red left by the case before, which would otherwise be read back where nothing
        // should be drawn.
        glClear(GL_COLOR_BUFFER_BIT);
        ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(2);
        if (c.texture) system->setTexture(solidTexture(2, 2, 255, 255, 255));
        system->setLife(10);
        system->setStartColor(ge::Color4F(1, 0, 0, 1));
        system->setEndColor(ge::Color4F(1, 0, 0, 1));
        system->setStartSize(8);
        system->setEndSize(-1);
        // With a size of 8 the particle covers 4 to 12 on both axes, so pixel (8, 8) lies inside
        // it and (2, 2) outside.
        system->setSourcePosition(ge::Vec2(8, 8));
        // Without blending the particle's red reaches the framebuffer unchanged.
        system->setBlendFunc(ge::BlendFunc::DISABLE);
        if (c.particle) system->addParticle();
        system->update(0);
        // Reset for each case, so the count covers only the draw that follows.
        renderer->resetDrawCounters();
        system->draw(renderer, toFramebuffer(), 0);
        // The call hands its work to the renderer; the pixels and the draw count are checked after
        // render has run.
        renderer->render();
        EXPECT_EQ(renderer->getDrawCallCount(), c.drawn ? 1 : 0) << c.name;
        EXPECT_EQ(pixel(8, 8)[0], c.drawn ? 255 : 0) << c.name;
        EXPECT_EQ(pixel(2, 2)[0], 0) << c.name;
    }
}

// The count and the allocated capacity are separate. Shrinking, or growing within the capacity,
// keeps the same memory, while growing past it allocates anew. Each change also restarts the
// system and sets the rate to count over life.
TEST_F(ParticleSystemQuadTest, totalParticlesKeepsOrRenewsTheStorageAndStartsOver) {
    ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(10);
    system->setLife(2);
    system->setEmissionRate(1000);
    system->setDuration(-1);
    // At 1000 a second, 500 particles are due in this step, but the capacity of 10 ends the
    // emission.
    system->update(0.5f);
    ASSERT_EQ(system->getParticleCount(), 10);
    const ge::TexturedQuad* storage = system->getQuads();

    system->setTotalParticles(4);  // shrinking
    EXPECT_EQ(system->getTotalParticles(), 4);
    EXPECT_EQ(system->getAllocatedCount(), 10);
    EXPECT_EQ(system->getQuads(), storage);
    // The rate of 1000 set earlier is gone: 4 particles over a life of 2 s give 2 a second.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 2);
    EXPECT_FALSE(system->addParticle());  // 10 alive above a count of 4: no record past them
    // With no emission, the update can only remove particles. The count falls to 0 because the
    // restart ended the lives of all ten.
    system->setEmissionRate(0);
    system->update(0.01f);
    EXPECT_EQ(system->getParticleCount(), 0);

    system->setTotalParticles(8);  // growing within the capacity
    EXPECT_EQ(system->getAllocatedCount(), 10);
    // The same address again, so pointers to the quads stay valid as long as the capacity is not
    // exceeded.
    EXPECT_EQ(system->getQuads(), storage);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 4);

    system->setEmissionRate(1000);
    system->update(0.5f);
    ASSERT_EQ(system->getParticleCount(), 8);
    system->setTotalParticles(20);  // growing past it: all records zeroed
    EXPECT_EQ(system->getAllocatedCount(), 20);
    EXPECT_EQ(system->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 10);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(system->getParticles()[i].timeToLive, 0) << i;
        EXPECT_EQ(system->getQuads()[i].bl.vertices.x, 0) << i;
    }
    // Each quad has 4 vertices and 6 indices, so quad 19 starts at vertex 76 and at index 114. Its
    // two triangles, 76 77 78 and 79 78 77, share the edge between 77 and 78. The check shows that
    // the new part of the index list was filled in as well.
    const uint16_t expected[] = {76, 77, 78, 79, 78, 77};  // quad 19
    for (int k = 0; k < 6; ++k) EXPECT_EQ(system->getIndices()[19 * 6 + k], expected[k]);
    system->setEmissionRate(0);
    system->update(0.01f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemQuadTest, describesItselfWithTagAndCount) {
    ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(7);
    system->setTag(42);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = 42, Total Particles = 7>");
    // A negative count gives null, whereas create without a count makes a system of 150.
    EXPECT_EQ(ge::ParticleSystemQuad::createWithTotalParticles(-1), nullptr);
    ge::ParticleSystemQuad* plain = ge::ParticleSystemQuad::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTotalParticles(), 150);
}

} // namespace
