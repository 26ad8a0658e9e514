// ge::ParticleSystem: the emitter node of particle effects. It owns a fixed-capacity array of
// particles, emits them at a rate, moves them in gravity or radius mode and hands each live one
// to updateParticleQuad, which drawing subclasses fill in; it draws nothing itself. Configured in
// code or from a particle property list (ParticleSystemLoad.cpp). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "base/Protocols.h"
#include "base/Value.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace ge {

class ParticleBatchNode;
class Texture2D;

// One particle slot. position is relative to the emitter; the gravity fields (direction,
// radialAccel, tangentialAccel) and the radius fields (angle .. radiusDelta) serve their mode.
struct ParticleState {
    Vec2 position;
    Vec2 startPosition;
    Color4F color;
    Color4F colorDelta;
    float size = 0;
    float sizeDelta = 0;
    float rotation = 0;
    float rotationDelta = 0;
    float timeToLive = 0;
    int32_t atlasIndex = 0;
    Vec2 direction;
    float radialAccel = 0;
    float tangentialAccel = 0;
    float angle = 0;
    float angularSpeed = 0;
    float radius = 0;
    float radiusDelta = 0;
};

class ParticleSystem : public Node, public TextureProtocol {
public:
    enum class Mode : int32_t { GRAVITY = 0, RADIUS = 1 };
    enum class PositionType : int32_t { FREE = 0, RELATIVE = 1, GROUPED = 2 };

    static constexpr float kDurationInfinity = -1;
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;

    // The source of rand() values the random draws use (::rand unless replaced; null restores it).
    using RandomFunction = int (*)();
    static void setRandomFunction(RandomFunction function);

    // A plain (non-drawing) system from a property-list file; null when it does not load.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);

    ~ParticleSystem() override;

    bool init() override;
    virtual bool initWithParticleCount(int count);
    bool initWithPlistFile(const std::string& plistFile);
    bool initWithValueMap(const ValueMap& dictionary);
    // Texture names in the dictionary are taken relative to directory (ending in "/", or empty).
    bool initWithValueMap(const ValueMap& dictionary, const std::string& directory);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    virtual void updateWithNoTime();

    bool addParticle();
    // Also true while a shrunk count is below the particles still alive: they only run out.
    bool isFull() const { return particleCount >= totalParticles; }
    void stopSystem();
    void resetSystem();
    virtual bool isActive() const { return active; }
    int getParticleCount() const { return particleCount; }
    // Quads written by the last update; the drawing subclass draws that many.
    int getUpdatedQuadCount() const { return updatedQuadCount; }
    const ParticleState* getParticles() const { return particles; }
    int getAllocatedCount() const { return allocatedCount; }
    float getElapsedTime() const { return elapsedTime; }

    // Hooks for drawing subclasses: one particle as a quad at its drawing position, and the
    // end of an update that wrote quads of a visible self-drawing system.
    virtual void updateParticleQuad(ParticleState* particle, const Vec2& position);
    virtual void postStep() {}

    virtual bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish = on; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return gravity; }
    virtual void setGravity(const Vec2& g) { gravity = g; }
    virtual float getSpeed() const { return speed; }
    virtual void setSpeed(float v) { speed = v; }
    virtual float getSpeedVar() const { return speedVar; }
    virtual void setSpeedVar(float v) { speedVar = v; }
    virtual float getTangentialAccel() const { return tangentialAccel; }
    virtual void setTangentialAccel(float v) { tangentialAccel = v; }
    virtual float getTangentialAccelVar() const { return tangentialAccelVar; }
    virtual void setTangentialAccelVar(float v) { tangentialAccelVar = v; }
    virtual float getRadialAccel() const { return radialAccel; }
    virtual void setRadialAccel(float v) { radialAccel = v; }
    virtual float getRadialAccelVar() const { return radialAccelVar; }
    virtual void setRadialAccelVar(float v) { radialAccelVar = v; }
    virtual bool getRotationIsDir() const { return rotationIsDir; }
    virtual void setRotationIsDir(bool on) { rotationIsDir = on; }
    // Radius mode.
    virtual float getStartRadius() const { return startRadius; }
    virtual void setStartRadius(float v) { startRadius = v; }
    virtual float getStartRadiusVar() const { return startRadiusVar; }
    virtual void setStartRadiusVar(float v) { startRadiusVar = v; }
    virtual float getEndRadius() const { return endRadius; }
    virtual void setEndRadius(float v) { endRadius = v; }
    virtual float getEndRadiusVar() const { return endRadiusVar; }
    virtual void setEndRadiusVar(float v) { endRadiusVar = v; }
    virtual float getRotatePerSecond() const { return rotatePerSecond; }
    virtual void setRotatePerSecond(float v) { rotatePerSecond = v; }
    virtual float getRotatePerSecondVar() const { return rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float v) { rotatePerSecondVar = v; }

    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool additive);

    virtual ParticleBatchNode* getBatchNode() const { return batchNode; }
    // Whether the system may take this batch node (null always): only its parent.
    bool acceptsBatchNode(ParticleBatchNode* batch) const;
    virtual void setBatchNode(ParticleBatchNode* batch);
    int getAtlasIndex() const { return atlasIndex; }
    void setAtlasIndex(int index) { atlasIndex = index; }

    virtual int getTotalParticles() const { return totalParticles; }
    // Never above the allocated capacity here: a larger count is clamped to it.
    virtual void setTotalParticles(int count);

    Texture2D* getTexture() const override { return texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blend) override;
    const BlendFunc& getBlendFunc() const override { return blendFunc; }
    virtual void updateBlendFunc();

    void setOpacityModifyRGB(bool on) override { opacityModifyRGB = on; }
    bool isOpacityModifyRGB() const override { return opacityModifyRGB; }

    Mode getEmitterMode() const { return emitterMode; }
    void setEmitterMode(Mode mode) { emitterMode = mode; }
    PositionType getPositionType() const { return positionType; }
    void setPositionType(PositionType type) { positionType = type; }
    float getDuration() const { return duration; }
    void setDuration(float v) { duration = v; }
    const Vec2& getSourcePosition() const { return sourcePosition; }
    void setSourcePosition(const Vec2& v) { sourcePosition = v; }
    const Vec2& getPosVar() const { return posVar; }
    void setPosVar(const Vec2& v) { posVar = v; }
    float getLife() const { return life; }
    void setLife(float v) { life = v; }
    float getLifeVar() const { return lifeVar; }
    void setLifeVar(float v) { lifeVar = v; }
    float getAngle() const { return angle; }
    void setAngle(float v) { angle = v; }
    float getAngleVar() const { return angleVar; }
    void setAngleVar(float v) { angleVar = v; }
    float getStartSize() const { return startSize; }
    void setStartSize(float v) { startSize = v; }
    float getStartSizeVar() const { return startSizeVar; }
    void setStartSizeVar(float v) { startSizeVar = v; }
    float getEndSize() const { return endSize; }
    void setEndSize(float v) { endSize = v; }
    float getEndSizeVar() const { return endSizeVar; }
    void setEndSizeVar(float v) { endSizeVar = v; }
    const Color4F& getStartColor() const { return startColor; }
    void setStartColor(const Color4F& c) { startColor = c; }
    const Color4F& getStartColorVar() const { return startColorVar; }
    void setStartColorVar(const Color4F& c) { startColorVar = c; }
    const Color4F& getEndColor() const { return endColor; }
    void setEndColor(const Color4F& c) { endColor = c; }
    const Color4F& getEndColorVar() const { return endColorVar; }
    void setEndColorVar(const Color4F& c) { endColorVar = c; }
    float getStartSpin() const { return startSpin; }
    void setStartSpin(float v) { startSpin = v; }
    float getStartSpinVar() const { return startSpinVar; }
    void setStartSpinVar(float v) { startSpinVar = v; }
    float getEndSpin() const { return endSpin; }
    void setEndSpin(float v) { endSpin = v; }
    float getEndSpinVar() const { return endSpinVar; }
    void setEndSpinVar(float v) { endSpinVar = v; }
    float getEmissionRate() const { return emissionRate; }
    void setEmissionRate(float v) { emissionRate = v; }
    int getYCoordFlipped() const { return yCoordFlipped; }
    void setYCoordFlipped(int v) { yCoordFlipped = v; }
    const std::string& getConfigName() const { return configName; }

    // Largest inflated size of a texture embedded in a property list.
    static constexpr size_t kMaxEmbeddedTextureBytes = size_t(16) * 1024 * 1024;
    // The most particles one system may hold: a count past it (from a property list, a
    // script or code) is refused with a log line. Starts from the setting GE_MAX_PARTICLES in
    // the environment, else kDefaultMaxParticles; 0 restores that.
    static int getMaxParticles();
    static void setMaxParticles(int count);
    static constexpr int kDefaultMaxParticles = 100000;
    // False, logged, for a count below 0 or past getMaxParticles().
    static bool particleCountAllowed(int count);

protected:
    ParticleSystem();

    // The end of every create: the object autoreleased when it initialised, else destroyed.
    template <typename T>
    static T* autoreleasedOrNull(T* system, bool initialised) {
        if (system && initialised) {
            system->autorelease();
            return system;
        }
        delete system;
        return nullptr;
    }

    // One uniform draw in [-1, 1) from the random function.
    static float randomMinus1To1();
    void seedParticle(ParticleState* particle);
    // The loader's texture step: the file, else the embedded data; false only for bad data.
    bool loadTexture(const ValueMap& dictionary, const std::string& directory);

    ParticleState* particles = nullptr;  // owned (calloc), allocatedCount records
    int allocatedCount = 0;
    int particleCount = 0;
    int updatedQuadCount = 0;
    int totalParticles = 0;
    bool active = true;
    float elapsedTime = 0;
    float emissionAccumulator = 0;
    bool autoRemoveOnFinish = false;
    ParticleBatchNode* batchNode = nullptr;  // not held: the parent while set, cleared when it lets go or dies
    int atlasIndex = 0;
    RefPtr<Texture2D> texture;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool opacityModifyRGB = false;
    int yCoordFlipped = 1;
    std::string configName;

    Mode emitterMode = Mode::GRAVITY;
    PositionType positionType = PositionType::FREE;
    float duration = 0;
    Vec2 sourcePosition;
    Vec2 posVar;
    float life = 0;
    float lifeVar = 0;
    float angle = 0;
    float angleVar = 0;
    float startSize = 0;
    float startSizeVar = 0;
    float endSize = 0;
    float endSizeVar = 0;
    Color4F startColor{0, 0, 0, 0};
    Color4F startColorVar{0, 0, 0, 0};
    Color4F endColor{0, 0, 0, 0};
    Color4F endColorVar{0, 0, 0, 0};
    float startSpin = 0;
    float startSpinVar = 0;
    float endSpin = 0;
    float endSpinVar = 0;
    float emissionRate = 0;

    Vec2 gravity;
    float speed = 0;
    float speedVar = 0;
    float tangentialAccel = 0;
    float tangentialAccelVar = 0;
    float radialAccel = 0;
    float radialAccelVar = 0;
    bool rotationIsDir = false;

    float startRadius = 0;
    float startRadiusVar = 0;
    float endRadius = 0;
    float endRadiusVar = 0;
    float rotatePerSecond = 0;
    float rotatePerSecondVar = 0;
};

} // namespace ge
