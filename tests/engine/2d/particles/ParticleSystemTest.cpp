// ge::ParticleSystem: emission timing and duration, the order of the random draws, deaths and
// auto-remove, reset, the three position types and the capacity clamp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "2d/particles/ParticleSystem.h"
#include "base/AutoreleasePool.h"
#include "engine/2d/particles/ParticleTestSupport.h"

namespace {

using particletest::ScriptedRand;

// Records where each particle would be drawn.
class RecordingSystem : public ge::ParticleSystem {
public:
    // The autorelease pool takes over the reference from new, so the tests do not release the
    // system themselves.
    static RecordingSystem* make(int count) {
        auto* system = new RecordingSystem();
        system->initWithParticleCount(count);
        system->autorelease();
        return system;
    }
    // Called during update for each particle that is still alive. The list is not cleared between
    // updates, so after two updates with one particle it holds two positions.
    void updateParticleQuad(ge::ParticleState*, const ge::Vec2& position) override { drawn.push_back(position); }
    std::vector<ge::Vec2> drawn;
};

class ParticleSystemTest : public particletest::ParticleGLTest {};

// A long-lived system emitting rate particles a second, never stopping.
RecordingSystem* emitter(float rate, float duration = ge::ParticleSystem::kDurationInfinity, int count = 100) {
    RecordingSystem* system = RecordingSystem::make(count);
    system->setEmissionRate(rate);
    // Far longer than the time most tests simulate, so a particle count equals the number emitted.
    // Tests that need deaths set a shorter life afterwards.
    system->setLife(100);
    system->setDuration(duration);
    return system;
}

// The comparison is strict. After 0.25 s exactly one interval has built up and nothing is emitted.
// At 0.5 s one particle comes out and 0.25 s stays owed. The next 0.125 s makes 0.375 s and a
// second particle, leaving 0.125 s. The last step brings 1.25 s, which pays for four more and
// again leaves 0.25 s.
TEST_F(ParticleSystemTest, emitsOnlyWhenTheAccumulatedTimeExceedsTheInterval) {
    RecordingSystem* system = emitter(4);  // one particle every 0.25 s
    // The steps are sums of powers of two and so exact in floating point; with others, rounding
    // could decide the cases where the time equals the interval.
    struct Step {
        float dt;
        int live;
    } steps[] = {{0.25f, 0}, {0.25f, 1}, {0.125f, 2}, {0.125f, 2}, {1.0f, 6}};
    for (const Step& s : steps) {
        system->update(s.dt);
        EXPECT_EQ(system->getParticleCount(), s.live) << "after a step of " << s.dt;
    }
    // Emission stops at the capacity, whatever time is owed.
    RecordingSystem* small = emitter(100, ge::ParticleSystem::kDurationInfinity, 3);
    // Ten seconds at 100 a second would be a thousand particles.
    small->update(10);
    EXPECT_EQ(small->getParticleCount(), 3);
    EXPECT_FALSE(small->addParticle());
}

// Twenty steps of 0.5 s at 4 a second make 40 intervals, of which the last is not exceeded, hence
// 39. With a duration of 2, the time is exactly 2 after the fourth step and passes it only in the
// fifth, so 2.5 s of emission give 9. The duration is tested as part of emitting, which is why a
// rate of 0 leaves the system active.
TEST_F(ParticleSystemTest, durationDecidesWhenEmissionStops) {
    struct Case {
        const char* name;
        float rate;
        float duration;
        bool activeAfterFirst;
        bool activeAtTheEnd;
        int liveAtTheEnd;
    } cases[] = {
        {"duration 0 stops after the first update's emission", 4, 0, false, false, 1},
        {"duration -1 never stops", 4, ge::ParticleSystem::kDurationInfinity, true, true, 39},
        {"rate 0 never tests the duration", 0, 1, true, true, 0},
        {"duration 2 stops once more than 2 s have passed", 4, 2, true, false, 9},
    };
    for (const Case& c : cases) {
        RecordingSystem* system = emitter(c.rate, c.duration);
        system->update(0.5f);
        EXPECT_EQ(system->isActive(), c.activeAfterFirst) << c.name;
        for (int i = 0; i < 19; ++i) system->update(0.5f);
        EXPECT_EQ(system->isActive(), c.activeAtTheEnd) << c.name;
        EXPECT_EQ(system->getParticleCount(), c.liveAtTheEnd) << c.name;
        if (!c.activeAtTheEnd) {
            // On stopping, the elapsed time is set back to the duration and does not keep the
            // overshoot, such as 2.5 for a duration of 2.
            EXPECT_FLOAT_EQ(system->getElapsedTime(), c.duration) << c.name;
        }
    }
}

// The order of the draws is part of the behaviour: a draw added, dropped or moved would change
// every later field of a particle for the same random sequence. The base values default to 0 where
// not set and each variance is 1, so a field shows its draw directly.
TEST_F(ParticleSystemTest, randomDrawsComeInTheirFixedOrder) {
    // Draw k (from 1) is k / 32: each field shows which draw it took.
    auto draw = [](int k) { return static_cast<float>(k) / 32; };
    std::vector<int> sequence;
    // More values than any case uses, so one draw too many shows up in the count of calls and not
    // as an exhausted script.
    for (int k = 1; k <= 30; ++k) sequence.push_back(ScriptedRand::forDraw(draw(k)));

    struct Case {
        const char* name;
        ge::ParticleSystem::Mode mode;
        float endSize;
        float endRadius;
        // The 19 are one for life, two for position, eight for the colours, two for size, two for
        // spin, one for the angle and three that depend on the mode.
        size_t draws;
        int spinDraw;  // the draw the start spin took
    } cases[] = {
        {"gravity", ge::ParticleSystem::Mode::GRAVITY, 0, 0, 19, 14},
        {"gravity, constant size: no end-size draw", ge::ParticleSystem::Mode::GRAVITY, -1, 0, 18, 13},
        {"radius", ge::ParticleSystem::Mode::RADIUS, 0, 0, 19, 14},
        {"radius, constant radius: still the second radius draw", ge::ParticleSystem::Mode::RADIUS, 0, -1, 19, 14},
    };
    for (const Case& c : cases) {
        RecordingSystem* system = RecordingSystem::make(1);
        system->setEmitterMode(c.mode);
        // Keeps the life above zero, as the change per second of each field is divided by it.
        system->setLife(10);
        system->setLifeVar(1);
        system->setPosVar(ge::Vec2(1, 1));
        system->setStartColorVar(ge::Color4F(1, 1, 1, 1));
        system->setEndColorVar(ge::Color4F(1, 1, 1, 1));
        system->setStartSizeVar(1);
        system->setEndSize(c.endSize);
        system->setEndSizeVar(1);
        system->setStartSpinVar(1);
        system->setEndSpinVar(1);
        system->setAngleVar(1);
        system->setSpeedVar(1);
        system->setRadialAccelVar(1);
        system->setTangentialAccelVar(1);
        system->setStartRadiusVar(1);
        system->setEndRadius(c.endRadius);
        system->setEndRadiusVar(1);
        system->setRotatePerSecondVar(1);
        // Started right before the particle is added and stopped right after, so only its own
        // draws are scripted and counted.
        ScriptedRand::start(sequence);
        ASSERT_TRUE(system->addParticle()) << c.name;
        ScriptedRand::stop();
        EXPECT_EQ(ScriptedRand::calls(), c.draws) << c.name;

        const ge::ParticleState& p = system->getParticles()[0];
        const float ttl = 10 + draw(1);
        EXPECT_FLOAT_EQ(p.timeToLive, ttl) << c.name;
        EXPECT_FLOAT_EQ(p.position.x, draw(2)) << c.name;
        EXPECT_FLOAT_EQ(p.position.y, draw(3)) << c.name;
        EXPECT_FLOAT_EQ(p.color.r, draw(4)) << c.name;
        EXPECT_FLOAT_EQ(p.color.a, draw(7)) << c.name;
        // A delta is end minus start, spread over the life. For red that is (8 / 32 - 4 / 32) /
        // 10.03125, about 0.0125 a second.
        EXPECT_FLOAT_EQ(p.colorDelta.r, (draw(8) - draw(4)) / ttl) << c.name;
        EXPECT_FLOAT_EQ(p.colorDelta.a, (draw(11) - draw(7)) / ttl) << c.name;
        EXPECT_FLOAT_EQ(p.size, draw(12)) << c.name;
        EXPECT_FLOAT_EQ(p.sizeDelta, c.endSize == -1 ? 0 : (draw(13) - draw(12)) / ttl) << c.name;
        const int spin = c.spinDraw;
        EXPECT_FLOAT_EQ(p.rotation, draw(spin)) << c.name;
        EXPECT_FLOAT_EQ(p.rotationDelta, (draw(spin + 1) - draw(spin)) / ttl) << c.name;
        // Angles are given in degrees but stored and used in radians.
        const float a = draw(spin + 2) * 3.14159265f / 180;
        if (c.mode == ge::ParticleSystem::Mode::GRAVITY) {
            EXPECT_NEAR(p.direction.x, std::cos(a) * draw(spin + 3), 1e-6f) << c.name;
            EXPECT_NEAR(p.direction.y, std::sin(a) * draw(spin + 3), 1e-6f) << c.name;
            EXPECT_FLOAT_EQ(p.radialAccel, draw(spin + 4)) << c.name;
            EXPECT_FLOAT_EQ(p.tangentialAccel, draw(spin + 5)) << c.name;
        } else {
            EXPECT_NEAR(p.angle, a, 1e-6f) << c.name;
            EXPECT_FLOAT_EQ(p.radius, draw(spin + 3)) << c.name;
            // A constant radius still takes its draw and discards the value, so the rotation speed
            // below stays at the same place in the sequence. A constant size, in contrast, skips
            // its draw and moves all later ones forward by one.
            const float delta = c.endRadius == -1 ? 0 : (draw(spin + 4) - draw(spin + 3)) / ttl;
            EXPECT_FLOAT_EQ(p.radiusDelta, delta) << c.name;
            EXPECT_NEAR(p.angularSpeed, draw(spin + 5) * 3.14159265f / 180, 1e-6f) << c.name;
        }
    }
}

// Adding a particle with no life succeeds, and the count includes it until the next update. That
// update removes it even with a step of zero, and without passing it on to be drawn.
TEST_F(ParticleSystemTest, particleWithoutLifeDiesAtTheNextUpdate) {
    RecordingSystem* system = RecordingSystem::make(5);
    system->setLife(0);
    system->setLifeVar(0);
    ASSERT_TRUE(system->addParticle());
    EXPECT_EQ(system->getParticles()[0].timeToLive, 0);
    system->update(0);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_TRUE(system->drawn.empty());
}

TEST_F(ParticleSystemTest, autoRemoveLeavesTheParentWhenTheLastParticleDiesEvenWhileEmitting) {
    struct Case {
        const char* name;
        bool autoRemove;
        float life;
        bool removed;
    } cases[] = {
        {"short lives, auto-remove", true, 0.5f, true},
        {"short lives, no auto-remove", false, 0.5f, false},
        {"lives outlast the step", true, 5, false},
    };
    for (const Case& c : cases) {
        ge::Node* parent = ge::Node::create();
        // One particle a second, so the step of 1.5 s below emits exactly one. It then ages by the
        // whole step: a life of 0.5 s is over, while one of 5 s has 3.5 s left.
        RecordingSystem* system = emitter(1);
        system->setLife(c.life);
        system->setAutoRemoveOnFinish(c.autoRemove);
        // Leaving the parent drops the parent's reference. This one keeps the system valid for the
        // checks that follow.
        system->retain();
        parent->addChild(system);
        system->update(1.5f);  // one particle, which dies in this same step when its life is short
        EXPECT_EQ(system->getParent() == nullptr, c.removed) << c.name;
        // The duration is infinite, so the removal comes from the live count reaching zero and not
        // from emission having ended.
        EXPECT_TRUE(system->isActive()) << c.name;
        system->release();
    }
}

// At 4 a second the first 0.75 s emits two particles and leaves 0.25 s owed, and the second step
// makes that 1 s and emits three. The elapsed 1.5 s is then past the duration of 1, so the system
// is inactive with five alive.
TEST_F(ParticleSystemTest, resetKillsLiveParticlesAtTheNextUpdateAndStartsOver) {
    RecordingSystem* system = emitter(4, 1);
    system->update(0.75f);
    system->update(0.75f);
    ASSERT_FALSE(system->isActive());
    ASSERT_EQ(system->getParticleCount(), 5);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_EQ(system->getElapsedTime(), 0);
    // The reset only ends the particles' lives. The counts stand until the next update clears them
    // out.
    EXPECT_EQ(system->getUpdatedQuadCount(), 5);
    // Without this the restarted system could emit again and blur the count of 0 expected below.
    system->setEmissionRate(0);
    system->update(0.01f);
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_EQ(system->getUpdatedQuadCount(), 0);
}

// Positions are recorded relative to the emitter. When it moves 10 to the right, a particle that
// stays behind appears at -10. When the parent moves up by 20, a free particle also falls behind
// by 20, but a relative one is carried along. A grouped one stays at 0 throughout.
TEST_F(ParticleSystemTest, positionTypeDecidesWhatCarriesEmittedParticles) {
    using PT = ge::ParticleSystem::PositionType;
    struct Case {
        const char* name;
        PT type;
        ge::Vec2 afterEmitterMove;
        ge::Vec2 afterParentMove;
    } cases[] = {
        {"free: they stay in the world", PT::FREE, {-10, 0}, {-10, -20}},
        {"relative: they stay in the parent", PT::RELATIVE, {-10, 0}, {-10, 0}},
        {"grouped: they go with the emitter", PT::GROUPED, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        ge::Node* parent = ge::Node::create();
        RecordingSystem* system = RecordingSystem::make(1);
        system->setLife(100);
        system->setPositionType(c.type);
        parent->addChild(system);
        ASSERT_TRUE(system->addParticle());
        // The move has to come after the particle was added, since the particle keeps the place
        // where it was emitted.
        system->setPosition(10, 0);
        // No time passes, so the recorded position changes only through the moves of the nodes.
        system->update(0);
        // An ASSERT, because the next line indexes the list.
        ASSERT_EQ(system->drawn.size(), 1u) << c.name;
        EXPECT_NEAR(system->drawn[0].x, c.afterEmitterMove.x, 1e-4f) << c.name;
        EXPECT_NEAR(system->drawn[0].y, c.afterEmitterMove.y, 1e-4f) << c.name;
        parent->setPosition(0, 20);
        system->update(0);
        ASSERT_EQ(system->drawn.size(), 2u) << c.name;
        EXPECT_NEAR(system->drawn[1].x, c.afterParentMove.x, 1e-4f) << c.name;
        EXPECT_NEAR(system->drawn[1].y, c.afterParentMove.y, 1e-4f) << c.name;
    }
}

// This class keeps the storage it was created with and clamps larger counts to it, unlike the quad
// system, which grows. Negative counts become 0. Asking for 10 after 4 gives 10 again, so the
// bound is the capacity and not the current count.
TEST_F(ParticleSystemTest, totalParticlesAboveTheCapacityIsClamped) {
    RecordingSystem* system = emitter(1000, ge::ParticleSystem::kDurationInfinity, 10);
    struct Case {
        int asked;
        int total;
    } cases[] = {{4, 4}, {10, 10}, {11, 10}, {5000, 10}, {-3, 0}};
    for (const Case& c : cases) {
        system->setTotalParticles(c.asked);
        EXPECT_EQ(system->getTotalParticles(), c.total) << c.asked;
    }
    system->setTotalParticles(5000);
    // Emission has to respect the clamped count: writing more than ten particles would run past
    // the storage.
    system->update(1);
    EXPECT_EQ(system->getParticleCount(), 10);
}

} // namespace
