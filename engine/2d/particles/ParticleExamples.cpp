// The built-in particle effects: one preset table, applied after the quad system's own
// initialisation, and the built-in texture. Main thread only.
#include "2d/particles/ParticleExamples.h"

#include <new>

#include "2d/particles/ParticleTextureImage.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"

namespace ge {

// Builds ready-made effects from constant tables instead of a class body for each. A create call
// makes the object and runs its initWithParticleCount, which sets up the quad system for that
// count and then has applyParticlePreset copy one table entry into it. That step turns window
// fractions into positions, derives the emission rate from the count and assigns the shared
// texture, which is decoded once and then found in the cache under this key.
const char* const kDefaultParticleTextureKey = "/__firePngData";

// Looks in the cache first, so the embedded PNG is decoded again only if its entry has gone. The
// cache is asked anew on each call and no pointer is kept here.
Texture2D* defaultParticleTexture() {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (Texture2D* cached = cache->getTextureForKey(kDefaultParticleTextureKey)) return cached;
    // adopt gives the temporary image to this scope, so it is released on the failure path as well
    // as after the texture is made.
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image || !image->initWithImageData(kParticleTexturePng, static_cast<ssize_t>(kParticleTexturePngSize)))
        return nullptr;
    return cache->addImage(image, kDefaultParticleTextureKey);
}

namespace {

// A point from the window size: (w * W + x, h * H + y).
struct WindowPoint {
    // Fraction and offset alternate, width pair first. In an 800 x 600 window {0.5, 0, 0, 60}
    // gives (400, 60): centred, 60 above the bottom.
    float w, x, h, y;
    Vec2 at(const Size& window) const { return Vec2(w * window.width + x, h * window.height + y); }
};

// How the emission rate is found: count over life keeps about count particles alive, count over
// duration sends them all out in one burst, and a fixed rate ignores the count.
enum class PresetRate { kCountPerLife, kCountPerDuration, kFixed };
// kFirst sets additive blending before the texture is assigned, the others after it. The order
// matters because ParticleSystem::setTexture adjusts the blending state to the blend function it
// finds.
enum class PresetAdditive { kNo, kYes, kFirst };

// The tables fill this struct by position, so adding or moving a field means changing every table
// in step.
struct ParticlePreset {
    WindowPoint position;
    // False leaves the system's own position variance in place; true with kNone sets it to zero.
    bool hasPosVar;
    WindowPoint posVar;
    Vec2 gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    // False means the tangential setters are not called; true with zeros writes the zeros.
    bool hasTangential;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    float life, lifeVar;
    float startSize, startSizeVar;
    Color4F startColor, startColorVar, endColor, endColorVar;
    PresetRate rateKind;
    // Read only for kFixed; the other kinds carry a 0 here.
    float fixedRate;
    // In seconds. kCountPerDuration divides by it, so such a preset needs a positive, finite
    // value.
    float duration;
    PresetAdditive additive;
};

constexpr WindowPoint kCentre{0.5f, 0, 0.5f, 0};
constexpr WindowPoint kNone{0, 0, 0, 0};
// Used as a variance, this means no random spread in any channel.
constexpr Color4F kClear{0, 0, 0, 0};
constexpr Color4F kBlack{0, 0, 0, 1};
constexpr Color4F kGrey{0.5f, 0.5f, 0.5f, 1};
// Around kGrey this spreads red, green and blue over the full 0 to 1 while alpha stays fixed. As
// an end colour its zero alpha makes particles fade out.
constexpr Color4F kGreyVar{0.5f, 0.5f, 0.5f, 0};
constexpr Color4F kFireColor{0.76f, 0.25f, 0.12f, 1};

// position, pos. variance, gravity, speed, radial accel, tangential accel, angle, life, start
// size, start colour and variance, end colour and variance, rate, duration, additive.
const ParticlePreset kFire{{0.5f, 0, 0, 60}, true, {0, 40, 0, 20}, {0, 0}, 60, 20, 0, 0, false, 0, 0, 90, 10,
                           3, 0.25f, 54, 10, kFireColor, kClear, kBlack, kClear, PresetRate::kCountPerLife, 0,
                           ParticleSystem::kDurationInfinity, PresetAdditive::kYes};
// Speeds of 130 to 230 at 70 to 110 degrees shoot upwards, and the negative gravity bends the
// paths back. The default 1500 particles over 3.5 seconds make about 429 a second.
const ParticlePreset kFireworks{kCentre, false, kNone, {0, -90}, 180, 50, 0, 0, false, 0, 0, 90, 20, 3.5f, 1, 8, 2,
                                kGrey, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.1f, 0.2f},
                                PresetRate::kCountPerLife, 0, ParticleSystem::kDurationInfinity, PresetAdditive::kNo};
// An angle variance of 360 lets particles leave in any direction. Fading to black under additive
// blending makes them vanish, since black adds nothing.
const ParticlePreset kSun{kCentre, true, kNone, {0, 0}, 20, 5, 0, 0, false, 0, 0, 90, 360, 1, 0.5f, 30, 10,
                          kFireColor, kClear, kBlack, kClear, PresetRate::kCountPerLife, 0,
                          ParticleSystem::kDurationInfinity, PresetAdditive::kFirst};
// The negative radial acceleration pulls particles back towards the centre while the tangential
// one pushes them sideways, which curves their paths. The default 200 over 4 seconds gives 50 a
// second.
const ParticlePreset kGalaxy{kCentre, true, kNone, {0, 0}, 60, 10, -80, 0, true, 80, 0, 90, 360, 4, 1, 37, 10,
                             {0.12f, 0.25f, 0.76f, 1}, kClear, kBlack, kClear, PresetRate::kCountPerLife, 0,
                             ParticleSystem::kDurationInfinity, PresetAdditive::kYes};
// Alpha varies as well: 1 plus or minus 0.5 is clamped at birth to between 0.5 and 1.
const ParticlePreset kFlower{kCentre, true, kNone, {0, 0}, 80, 10, -60, 0, true, 15, 0, 90, 360, 4, 1, 30, 10, kGrey,
                             {0.5f, 0.5f, 0.5f, 0.5f}, kBlack, kClear, PresetRate::kCountPerLife, 0,
                             ParticleSystem::kDurationInfinity, PresetAdditive::kYes};
// The tangential values are zero but still written, and gravity alone pulls the particles to one
// side.
const ParticlePreset kMeteor{kCentre, true, kNone, {-200, 200}, 15, 5, 0, 0, true, 0, 0, 90, 360, 2, 1, 60, 10,
                             {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kBlack, kClear, PresetRate::kCountPerLife, 0,
                             ParticleSystem::kDurationInfinity, PresetAdditive::kYes};
// Speed, angle, life and size have no variance, so particles follow one another along the same
// path and differ only in colour.
const ParticlePreset kSpiral{kCentre, true, kNone, {0, 0}, 150, 0, -380, 0, true, 45, 0, 90, 0, 12, 0, 20, 0, kGrey,
                             kGreyVar, kGrey, kGreyVar, PresetRate::kCountPerLife, 0,
                             ParticleSystem::kDurationInfinity, PresetAdditive::kNo};
// The default 700 particles over 0.1 seconds make 7000 a second; emission then stops and the
// particles live out their 3 to 7 seconds.
const ParticlePreset kExplosion{kCentre, true, kNone, {0, 0}, 70, 40, 0, 0, true, 0, 0, 90, 360, 5, 2, 15, 10,
                                {0.7f, 0.1f, 0.2f, 1}, kGreyVar, kGreyVar, kGreyVar, PresetRate::kCountPerDuration, 0,
                                0.1f, PresetAdditive::kNo};
// The horizontal spread is a fixed 20 each way, whatever the window's width.
const ParticlePreset kSmoke{{0.5f, 0, 0, 0}, true, {0, 20, 0, 0}, {0, 0}, 25, 10, 0, 0, false, 0, 0, 90, 5, 4, 1, 60,
                            10, {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, kBlack, kClear,
                            PresetRate::kCountPerLife, 0, ParticleSystem::kDurationInfinity, PresetAdditive::kNo};
// Starts 10 above the top edge with a spread of half the width each way, so an 800 wide window is
// covered from 0 to 800. At 10 a second and 45 seconds of life about 450 are alive, under the
// default 700.
const ParticlePreset kSnow{{0.5f, 0, 1, 10}, true, {0.5f, 0, 0, 0}, {0, -1}, 5, 1, 0, 1, true, 0, 1, -90, 5, 45, 15,
                           10, 5, {1, 1, 1, 1}, kClear, {1, 1, 1, 0}, kClear, PresetRate::kFixed, 10,
                           ParticleSystem::kDurationInfinity, PresetAdditive::kNo};
// At 20 a second for 4.5 seconds about 90 particles are alive, so the count acts only as an upper
// limit.
const ParticlePreset kRain{{0.5f, 0, 1, 0}, true, {0.5f, 0, 0, 0}, {10, -10}, 130, 30, 0, 1, true, 0, 1, -90, 5, 4.5f,
                           0, 4, 2, {0.7f, 0.8f, 1, 1}, kClear, {0.7f, 0.8f, 1, 0.5f}, kClear, PresetRate::kFixed, 20,
                           ParticleSystem::kDurationInfinity, PresetAdditive::kNo};

// After the quad system's own initialisation (gravity mode, free positions, premultiplied
// blending); values the preset leaves out are not touched.
void applyParticlePreset(ParticleSystemQuad* system, int count, const ParticlePreset& preset) {
    if (preset.additive == PresetAdditive::kFirst) system->setBlendAdditive(true);
    system->setDuration(preset.duration);
    system->setEmitterMode(ParticleSystem::Mode::GRAVITY);
    system->setGravity(preset.gravity);
    system->setSpeed(preset.speed);
    system->setSpeedVar(preset.speedVar);
    system->setRadialAccel(preset.radialAccel);
    system->setRadialAccelVar(preset.radialAccelVar);
    if (preset.hasTangential) {
        system->setTangentialAccel(preset.tangentialAccel);
        system->setTangentialAccelVar(preset.tangentialAccelVar);
    }
    system->setAngle(preset.angle);
    system->setAngleVar(preset.angleVar);
    // Read once, when the effect is made; a later change of the window size does not move it.
    const Size window = Director::getInstance()->getWinSize();
    system->setPosition(preset.position.at(window));
    if (preset.hasPosVar) system->setPosVar(preset.posVar.at(window));
    system->setLife(preset.life);
    system->setLifeVar(preset.lifeVar);
    system->setStartSize(preset.startSize);
    system->setStartSizeVar(preset.startSizeVar);
    // Gives particles a size delta of zero, so they keep the size they were born with.
    system->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
    system->setStartColor(preset.startColor);
    system->setStartColorVar(preset.startColorVar);
    system->setEndColor(preset.endColor);
    system->setEndColorVar(preset.endColorVar);
    switch (preset.rateKind) {
    // 250 particles with a life of 3 seconds give about 83 a second, so births roughly balance
    // deaths near the full count. A count of 0 gives rate 0, which emits nothing.
    case PresetRate::kCountPerLife: system->setEmissionRate(static_cast<float>(count) / preset.life); break;
    case PresetRate::kCountPerDuration: system->setEmissionRate(static_cast<float>(count) / preset.duration); break;
    case PresetRate::kFixed: system->setEmissionRate(preset.fixedRate); break;
    }
    // Without the texture the effect is still made and the other values still hold.
    if (Texture2D* texture = defaultParticleTexture()) system->setTexture(texture);
    // After the texture, because switching additive off chooses the blend function by the
    // texture's alpha.
    if (preset.additive != PresetAdditive::kFirst) system->setBlendAdditive(preset.additive == PresetAdditive::kYes);
}

} // namespace

// The base initialisation must run first: it allocates the particles and resets blending, position
// type and mode, which would undo preset values set before it. If it refuses the count, the preset
// is not applied and the create functions return null.
#define GE_PARTICLE_EFFECT_DEFINE(Name, preset)                                                       \
    Name* Name::create() {                                                                          \
        auto* system = new (std::nothrow) Name();                                                   \
        return autoreleasedOrNull(system, system && system->init());                                \
    }                                                                                               \
    Name* Name::createWithTotalParticles(int count) {                                               \
        auto* system = new (std::nothrow) Name();                                                   \
        return autoreleasedOrNull(system, system && system->initWithParticleCount(count));          \
    }                                                                                               \
    bool Name::initWithParticleCount(int count) {                                                   \
        if (!ParticleSystemQuad::initWithParticleCount(count)) return false;                        \
        applyParticlePreset(this, count, preset);                                                   \
        return true;                                                                                \
    }

// Each line supplies the bodies for a class declared with the matching macro in the header; the
// default count comes from there and the look from here.
GE_PARTICLE_EFFECT_DEFINE(ParticleFire, kFire)
GE_PARTICLE_EFFECT_DEFINE(ParticleFireworks, kFireworks)
GE_PARTICLE_EFFECT_DEFINE(ParticleSun, kSun)
GE_PARTICLE_EFFECT_DEFINE(ParticleGalaxy, kGalaxy)
GE_PARTICLE_EFFECT_DEFINE(ParticleFlower, kFlower)
GE_PARTICLE_EFFECT_DEFINE(ParticleMeteor, kMeteor)
GE_PARTICLE_EFFECT_DEFINE(ParticleSpiral, kSpiral)
GE_PARTICLE_EFFECT_DEFINE(ParticleExplosion, kExplosion)
GE_PARTICLE_EFFECT_DEFINE(ParticleSmoke, kSmoke)
GE_PARTICLE_EFFECT_DEFINE(ParticleSnow, kSnow)
GE_PARTICLE_EFFECT_DEFINE(ParticleRain, kRain)

#undef GE_PARTICLE_EFFECT_DEFINE

} // namespace ge
