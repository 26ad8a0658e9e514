// The built-in particle effects: their counts, rates, blending and durations, the shared
// built-in texture and what it looks like.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/particles/ParticleExamples.h"
#include "2d/particles/ParticleTextureImage.h"
#include "engine/2d/particles/ParticleTestSupport.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace {

// The fixture adds nothing to ParticleGLTest. The effects need it because each one ends up with a
// real texture, and the tests compare textures by address through the shared texture cache.
class ParticleExamplesTest : public particletest::ParticleGLTest {};

// One table covers both factories. For most effects the rate follows from the count: fire gives
// 250 / 3, and a fire of 100 gives 100 / 3. Snow has a fixed rate, so it stays at 10 a second
// whether it holds 700 or 100 particles.
TEST_F(ParticleExamplesTest, everyEffectHasItsCountRateBlendAndTexture) {
    struct Case {
        const char* name;
        // Each lambda returns a pointer to its own effect class, which converts to the common base
        // pointer, so one loop can check them all.
        std::function<ge::ParticleSystemQuad*()> create;
        int count;
        float rate;
        bool additive;
        float duration;
    } cases[] = {
        {"fire", [] { return ge::ParticleFire::create(); }, 250, 250 / 3.0f, true, -1},
        {"fireworks", [] { return ge::ParticleFireworks::create(); }, 1500, 1500 / 3.5f, false, -1},
        {"sun", [] { return ge::ParticleSun::create(); }, 350, 350, true, -1},
        {"galaxy", [] { return ge::ParticleGalaxy::create(); }, 200, 50, true, -1},
        {"flower", [] { return ge::ParticleFlower::create(); }, 250, 62.5f, true, -1},
        {"meteor", [] { return ge::ParticleMeteor::create(); }, 150, 75, true, -1},
        {"spiral", [] { return ge::ParticleSpiral::create(); }, 500, 500 / 12.0f, false, -1},
        {"explosion", [] { return ge::ParticleExplosion::create(); }, 700, 7000, false, 0.1f},
        {"smoke", [] { return ge::ParticleSmoke::create(); }, 200, 50, false, -1},
        {"snow", [] { return ge::ParticleSnow::create(); }, 700, 10, false, -1},
        {"rain", [] { return ge::ParticleRain::create(); }, 1000, 20, false, -1},
        {"fire of 100", [] { return ge::ParticleFire::createWithTotalParticles(100); }, 100, 100 / 3.0f, true, -1},
        {"snow of 100", [] { return ge::ParticleSnow::createWithTotalParticles(100); }, 100, 10, false, -1},
    };
    // Set by the first effect in the table; every later effect has to return the same pointer.
    ge::Texture2D* shared = nullptr;
    for (const Case& c : cases) {
        ge::ParticleSystemQuad* effect = c.create();
        // An ASSERT, because the checks below dereference the effect.
        ASSERT_NE(effect, nullptr) << c.name;
        EXPECT_EQ(effect->getTotalParticles(), c.count) << c.name;
        EXPECT_FLOAT_EQ(effect->getEmissionRate(), c.rate) << c.name;
        EXPECT_EQ(effect->isBlendAdditive(), c.additive) << c.name;
        EXPECT_FLOAT_EQ(effect->getDuration(), c.duration) << c.name;
        // An end size of -1 means that a particle keeps its start size for its whole life.
        EXPECT_EQ(effect->getEndSize(), -1) << c.name;
        EXPECT_EQ(effect->getEmitterMode(), ge::ParticleSystem::Mode::GRAVITY) << c.name;
        ASSERT_NE(effect->getTexture(), nullptr) << c.name;
        if (!shared) shared = effect->getTexture();
        EXPECT_EQ(effect->getTexture(), shared) << c.name << ": one texture for all";
    }
    // The shared texture lives in the texture cache under this key, so the lookup must give the
    // very object the effects hold.
    EXPECT_EQ(ge::Director::getInstance()->getTextureCache()->getTextureForKey("/__firePngData"), shared);
    EXPECT_EQ(ge::ParticleSun::create()->getBlendFunc(), ge::BlendFunc::ADDITIVE);
    // A negative count makes the factory return null; it is not clamped to an empty effect.
    EXPECT_EQ(ge::ParticleFire::createWithTotalParticles(-5), nullptr);
}

TEST_F(ParticleExamplesTest, explosionEmitsForATenthOfASecondOnly) {
    ge::ParticleExplosion* explosion = ge::ParticleExplosion::create();
    int frames = 0;
    // The frame cap ends the loop if emission never stops; the upper bound below then fails
    // instead of the test hanging.
    while (explosion->isActive() && frames < 100) {
        explosion->update(1.0f / 60);
        ++frames;
        if (frames == 1) {
            EXPECT_NEAR(explosion->getParticleCount(), 116, 1);  // 7000 / 60 a frame
        }
    }
    // 0.1 s is six frames; rounding decides whether the sixth or the seventh passes it.
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 7);
    const int emitted = explosion->getParticleCount();
    // 7000 a second for 0.1 s is about 700 particles. The bound of 600 leaves room for a partial
    // frame.
    EXPECT_GT(emitted, 600);
    // Thirty more steps add only 0.5 s, and the system is no longer active, so the count can
    // neither rise nor fall.
    for (int i = 0; i < 30; ++i) explosion->update(1.0f / 60);
    EXPECT_EQ(explosion->getParticleCount(), emitted);  // lives of 3 s or more: none died yet
}

TEST_F(ParticleExamplesTest, builtInTextureIsASoftWhiteSpot) {
    auto* image = new ge::Image();
    // The PNG is decoded straight from the built-in bytes, without going through the texture cache
    // or GL.
    ASSERT_TRUE(image->initWithImageData(ge::kParticleTexturePng, static_cast<ssize_t>(ge::kParticleTexturePngSize)));
    ASSERT_EQ(image->getWidth(), 32);
    ASSERT_EQ(image->getHeight(), 32);
    // Reads the fourth byte of a four-byte pixel in a row of 32. For (16, 16) that is (16 * 32 +
    // 16) * 4 + 3 = 2115. The size checks above must come first, as the 32 is fixed here.
    auto alpha = [&](int x, int y) { return image->getData()[(y * 32 + x) * 4 + 3]; };
    EXPECT_GE(alpha(16, 16), 240);
    EXPECT_EQ(alpha(0, 0), 0);
    // The middle of the right edge is fully transparent as well as the corner, so the square
    // outline of a quad does not show.
    EXPECT_EQ(alpha(31, 16), 0);
    EXPECT_GT(alpha(16, 8), alpha(16, 4));  // falling off outwards
    EXPECT_GT(alpha(16, 4), 0);
    // The image came from new, so the test owns that reference and has to drop it.
    image->release();
}

} // namespace
