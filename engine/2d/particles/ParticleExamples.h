// The built-in particle effects: quad particle systems preset as fire, fireworks, sun, galaxy,
// flower, meteor, spiral, explosion, smoke, snow and rain, all drawn with one built-in soft
// round texture. Main thread only.
#pragma once

#include "2d/particles/ParticleSystemQuad.h"

namespace ge {

class Texture2D;

// The texture-cache key of the built-in particle texture.
extern const char* const kDefaultParticleTextureKey;

// The built-in texture, decoded and cached on first use; null when it cannot be made.
Texture2D* defaultParticleTexture();

// Each effect: create() with its default count, createWithTotalParticles(count); null when the
// system cannot be made.
#define GE_PARTICLE_EFFECT_CLASS(Name, defaultCount)                         \
    class Name : public ParticleSystemQuad {                                 \
    public:                                                                  \
        static Name* create();                                               \
        static Name* createWithTotalParticles(int count);                    \
        bool init() override { return initWithParticleCount(defaultCount); } \
        bool initWithParticleCount(int count) override;                      \
        Name() = default;                                                    \
    };

GE_PARTICLE_EFFECT_CLASS(ParticleFire, 250)
GE_PARTICLE_EFFECT_CLASS(ParticleFireworks, 1500)
GE_PARTICLE_EFFECT_CLASS(ParticleSun, 350)
GE_PARTICLE_EFFECT_CLASS(ParticleGalaxy, 200)
GE_PARTICLE_EFFECT_CLASS(ParticleFlower, 250)
GE_PARTICLE_EFFECT_CLASS(ParticleMeteor, 150)
GE_PARTICLE_EFFECT_CLASS(ParticleSpiral, 500)
GE_PARTICLE_EFFECT_CLASS(ParticleExplosion, 700)
GE_PARTICLE_EFFECT_CLASS(ParticleSmoke, 200)
GE_PARTICLE_EFFECT_CLASS(ParticleSnow, 700)
GE_PARTICLE_EFFECT_CLASS(ParticleRain, 1000)

#undef GE_PARTICLE_EFFECT_CLASS

} // namespace ge
