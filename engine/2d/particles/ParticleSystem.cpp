// ge::ParticleSystem: creation, emission, the per-frame step, texture and blending. Main thread
// only.
#include "2d/particles/ParticleSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "2d/particles/ParticleBatchNode.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "base/SizeLimit.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {

// Simulates particles in one array whose first particleCount records are alive. update emits new
// ones at the end of that part, ages and moves the rest and fills a gap with the last live record,
// so the live part has no holes. Each surviving particle goes to updateParticleQuad, which decides
// how it is shown. In a batch node a record also carries an atlas slot, and the slots are swapped
// along with the records so that no two share one. This random source is shared by all systems.
ParticleSystem::RandomFunction particleRandom = &std::rand;

constexpr float kParticlePi = 3.14159265358979323846f;

// Random spreads can push a colour channel past its ends: 0.76 + 0.5 becomes 1.
float particleClamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// A particle born with no life dies at the next step; its deltas are never applied.
float particlePerSecond(float change, float timeToLive) { return timeToLive > 0 ? change / timeToLive : 0.0f; }

// A local static is made on first use, so it is ready even for a caller that runs during static
// initialisation.
SizeLimit& particleMaxCount() {
    static SizeLimit limit("GE_MAX_PARTICLES", ParticleSystem::kDefaultMaxParticles);
    return limit;
}

} // namespace

// The limit is a size_t but counts are int, so a larger limit is cut to INT_MAX instead of
// wrapping to a negative number.
int ParticleSystem::getMaxParticles() {
    const size_t most = particleMaxCount().get();
    return most > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(most);
}

// A negative count is passed on as 0, because the cast alone would make it an enormous limit.
void ParticleSystem::setMaxParticles(int count) { particleMaxCount().set(count > 0 ? static_cast<size_t>(count) : 0); }

// Both ends are allowed: 0 makes a valid system without particles.
bool ParticleSystem::particleCountAllowed(int count) {
    if (count >= 0 && count <= getMaxParticles()) return true;
    logWarning("ParticleSystem: %d particles are outside 0..%d (GE_MAX_PARTICLES)", count, getMaxParticles());
    return false;
}

// The function should return 0 to 2147483647, the range randomMinus1To1 scales. Null brings back
// std::rand.
void ParticleSystem::setRandomFunction(RandomFunction function) {
    particleRandom = function ? function : &std::rand;
}

// Maps 0 to -1, 1073741824 to 0 and 2147483647 to 1, since that last value rounds up to 2147483648
// as a float.
float ParticleSystem::randomMinus1To1() {
    return 2.0f * static_cast<float>(particleRandom()) / 2147483648.0f - 1.0f;
}

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // Matches the calloc in initWithParticleCount; free accepts the null of a system without
    // particles.
    std::free(particles);
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystem();
    return autoreleasedOrNull(system, system && system->initWithPlistFile(plistFile));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* system = new (std::nothrow) ParticleSystem();
    return autoreleasedOrNull(system, system && system->initWithParticleCount(count));
}

bool ParticleSystem::init() { return initWithParticleCount(150); }

bool ParticleSystem::initWithParticleCount(int count) {
    // A few bytes of a property list can ask for millions of particles, and a file naming the
    // list many times as many again: each system's particles and quads count against the load.
    if (!particleCountAllowed(count)) return false;
    // Asked before anything is allocated or released, so a refusal leaves the system as it was.
    // The bytes are asked for only once the objects are accepted, and a count of 0 charges
    // nothing.
    if (count > 0 && (!LoadBudget::chargeObjects(static_cast<size_t>(count)) ||
                      !LoadBudget::admitBytes(static_cast<size_t>(count) * (sizeof(ParticleState) + sizeof(TexturedQuad)))))
        return false;
    // The batch node keeps a range of the old count for it.
    if (batchNode) {
        logWarning("ParticleSystem: not re-initialised while in a particle batch node; remove it first");
        return false;
    }
    // The counts drop to zero together with the array, so a failed allocation below leaves an
    // empty system and not a count over freed memory.
    std::free(particles);
    particles = nullptr;
    allocatedCount = 0;
    totalParticles = 0;
    particleCount = 0;
    if (count > 0) {
        // calloc zeroes the records, atlas slots included; setBatchNode numbers the slots when the
        // system joins a batch.
        particles = static_cast<ParticleState*>(std::calloc(static_cast<size_t>(count), sizeof(ParticleState)));
        if (!particles) return false;
    }
    // totalParticles may be lowered later, while allocatedCount keeps the true length of the
    // array.
    totalParticles = count;
    allocatedCount = count;
    if (batchNode) {
        for (int i = 0; i < allocatedCount; ++i) particles[i].atlasIndex = i;
    }
    active = true;
    blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    positionType = PositionType::FREE;
    emitterMode = Mode::GRAVITY;
    autoRemoveOnFinish = false;
    return true;
}

// When the script engine handles the event, neither Node::onEnter nor the scheduling below is run
// from here.
void ParticleSystem::onEnter() {
    if (scriptKind == kScriptKindObjectTracking &&
        ScriptEngineManager::sendNodeEventToScriptFromOverride(this, kNodeOnEnter)) {
        return;
    }
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

// The particles are kept, so after a later onEnter they go on from where they stood.
void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// [SECTION] Emission

bool ParticleSystem::addParticle() {
    // A full system must not be seeded, since the next record would lie outside its allowed range.
    if (isFull()) return false;
    // Seeding leaves atlasIndex alone: the record already holds a free slot, either its first one
    // or one inherited from a dead particle.
    seedParticle(&particles[particleCount]);
    ++particleCount;
    return true;
}

// Sets start values and per-second deltas, so update only has to add. A life of 3 with variance
// 0.25 gives 2.75 to 3.25 seconds; a life below zero is raised to 0.
void ParticleSystem::seedParticle(ParticleState* p) {
    // The draws come in a fixed order, so a given rand sequence always gives the same particle.
    p->timeToLive = std::max(0.0f, life + lifeVar * randomMinus1To1());
    p->position.x = sourcePosition.x + posVar.x * randomMinus1To1();
    p->position.y = sourcePosition.y + posVar.y * randomMinus1To1();

    Color4F start;
    start.r = particleClamp01(startColor.r + startColorVar.r * randomMinus1To1());
    start.g = particleClamp01(startColor.g + startColorVar.g * randomMinus1To1());
    start.b = particleClamp01(startColor.b + startColorVar.b * randomMinus1To1());
    start.a = particleClamp01(startColor.a + startColorVar.a * randomMinus1To1());
    Color4F end;
    end.r = particleClamp01(endColor.r + endColorVar.r * randomMinus1To1());
    end.g = particleClamp01(endColor.g + endColorVar.g * randomMinus1To1());
    end.b = particleClamp01(endColor.b + endColorVar.b * randomMinus1To1());
    end.a = particleClamp01(endColor.a + endColorVar.a * randomMinus1To1());
    p->color = start;
    // Taken from the clamped colours, so the end colour is reached just as life runs out: red from
    // 0.76 to 0 over 3 seconds changes by about -0.253 a second.
    p->colorDelta = Color4F(particlePerSecond(end.r - start.r, p->timeToLive),
                            particlePerSecond(end.g - start.g, p->timeToLive),
                            particlePerSecond(end.b - start.b, p->timeToLive),
                            particlePerSecond(end.a - start.a, p->timeToLive));

    p->size = std::max(0.0f, startSize + startSizeVar * randomMinus1To1());
    // The marker is compared before any arithmetic, so it is never used as a real size, and no
    // random number is drawn for the end size.
    if (endSize == kStartSizeEqualToEndSize) {
        p->sizeDelta = 0;
    } else {
        const float endS = std::max(0.0f, endSize + endSizeVar * randomMinus1To1());
        p->sizeDelta = particlePerSecond(endS - p->size, p->timeToLive);
    }

    const float spinStart = startSpin + startSpinVar * randomMinus1To1();
    const float spinEnd = endSpin + endSpinVar * randomMinus1To1();
    p->rotation = spinStart;
    p->rotationDelta = particlePerSecond(spinEnd - spinStart, p->timeToLive);

    // Remembers where the system was at birth, so that update can take out its later movement. The
    // remaining position type needs no such point and leaves the field alone.
    if (positionType == PositionType::FREE) {
        p->startPosition = convertToWorldSpace(Vec2(0, 0));
    } else if (positionType == PositionType::RELATIVE) {
        p->startPosition = position;
    }

    // Settings are in degrees, while the trigonometric functions need radians.
    const float a = (angle + angleVar * randomMinus1To1()) * kParticlePi / 180.0f;
    if (emitterMode == Mode::GRAVITY) {
        const float s = speed + speedVar * randomMinus1To1();
        p->direction = Vec2(std::cos(a), std::sin(a)) * s;
        p->radialAccel = radialAccel + radialAccelVar * randomMinus1To1();
        p->tangentialAccel = tangentialAccel + tangentialAccelVar * randomMinus1To1();
        // Replaces the start spin with the direction of flight, negated: flying along (0, 1) gives
        // -90. It is taken at birth only; afterwards rotationDelta alone changes it.
        if (rotationIsDir) p->rotation = -std::atan2(p->direction.y, p->direction.x) * 180.0f / kParticlePi;
    } else {
        p->radius = startRadius + startRadiusVar * randomMinus1To1();
        const float r2 = randomMinus1To1();  // drawn even when the radius stays constant
        p->radiusDelta = endRadius == kStartRadiusEqualToEndRadius
                             ? 0.0f
                             : particlePerSecond(endRadius + endRadiusVar * r2 - p->radius, p->timeToLive);
        // Kept per particle in this mode, because update moves the particle by turning this angle
        // and changing the radius.
        p->angle = a;
        p->angularSpeed = (rotatePerSecond + rotatePerSecondVar * randomMinus1To1()) * kParticlePi / 180.0f;
    }
}

// Ends emission only; particles already alive are still stepped until they die. Clearing the
// accumulator keeps leftover time from causing births after a restart.
void ParticleSystem::stopSystem() {
    active = false;
    elapsedTime = duration;
    emissionAccumulator = 0;
}

// Lives are set to 0 instead of emptying the array, so the next update removes the particles in
// the usual way and their atlas quads are blanked.
void ParticleSystem::resetSystem() {
    active = true;
    elapsedTime = 0;
    for (int i = 0; i < particleCount; ++i) particles[i].timeToLive = 0;
    updatedQuadCount = particleCount >= 1 ? particleCount : 0;
}

void ParticleSystem::setTotalParticles(int count) {
    // The array is not resized here: with 250 allocated, asking for 400 gives 250 and -5 gives 0.
    totalParticles = std::clamp(count, 0, allocatedCount);
}

// [SECTION] The frame step

void ParticleSystem::updateWithNoTime() { update(0); }

void ParticleSystem::update(float dt) {
    // A rate of 0 would divide by zero below. It also keeps the elapsed time still, so the
    // duration does not run out.
    if (active && emissionRate != 0) {
        // This is the time between two births. At 50 a second it is 0.02, so a step of 0.05 from
        // an empty accumulator emits two particles and carries 0.01 over.
        const float rate = 1.0f / emissionRate;
        // Time is not saved up while the system is full, or the first deaths would be followed by
        // a burst of births.
        if (particleCount < totalParticles) {
            emissionAccumulator += dt;
            while (particleCount < totalParticles && emissionAccumulator > rate) {
                addParticle();
                emissionAccumulator -= rate;
            }
        }
        elapsedTime += dt;
        // Checked after emission, so the step that passes the duration can still emit.
        if (duration != kDurationInfinity && duration < elapsedTime) stopSystem();
    }
    updatedQuadCount = 0;

    Vec2 current;
    if (positionType == PositionType::FREE) {
        current = convertToWorldSpace(Vec2(0, 0));
    } else if (positionType == PositionType::RELATIVE) {
        current = position;
    }
    // Worked out once for the whole step, as the node does not move while its particles are
    // stepped.
    const Mat4 worldToNode = getWorldToNodeTransform();
    Vec4 currentInNode;
    if (positionType == PositionType::FREE) {
        worldToNode.transformVector(Vec4(current.x, current.y, 0, 1), &currentInNode);
    }

    int i = 0;
    // The index moves on only past a live particle, because a dead one's place is taken by a
    // record not yet stepped.
    while (i < particleCount) {
        ParticleState* p = &particles[i];
        p->timeToLive -= dt;
        if (p->timeToLive > 0) {
            if (emitterMode == Mode::GRAVITY) {
                Vec2 radial;
                // A particle exactly at the origin has no outward direction, so its radial and
                // tangential parts stay zero and only gravity acts.
                if (!p->position.isZero()) radial = p->position.getNormalized();
                // The outward direction turned by 90 degrees: (1, 0) becomes (0, 1).
                Vec2 tangential(-radial.y, radial.x);
                tangential = tangential * p->tangentialAccel;
                radial = radial * p->radialAccel;
                // direction is a velocity, and it is changed before the position so that this step
                // already uses the new value.
                p->direction = p->direction + (radial + tangential + gravity) * dt;
                const float flip = static_cast<float>(yCoordFlipped);
                p->position = p->position + p->direction * dt * flip;
            } else {
                // Radius mode ignores velocity: the position is computed afresh from angle and
                // radius, so it does not depend on the previous position.
                p->angle += p->angularSpeed * dt;
                p->radius += p->radiusDelta * dt;
                p->position.x = -std::cos(p->angle) * p->radius;
                p->position.y = -std::sin(p->angle) * p->radius * static_cast<float>(yCoordFlipped);
            }
            p->color.r += p->colorDelta.r * dt;
            p->color.g += p->colorDelta.g * dt;
            p->color.b += p->colorDelta.b * dt;
            p->color.a += p->colorDelta.a * dt;
            // A negative delta can overshoot in a long step, so the size stops at zero.
            p->size = std::max(0.0f, p->size + p->sizeDelta * dt);
            p->rotation += p->rotationDelta * dt;

            Vec2 drawn;
            // Takes out the system's movement since birth. If it has moved 10 to the right, the
            // birth point lies at -10 in node space and the particle is drawn 10 further left,
            // staying where it was in the world.
            if (positionType == PositionType::FREE) {
                Vec4 start;
                worldToNode.transformVector(Vec4(p->startPosition.x, p->startPosition.y, 0, 1), &start);
                drawn = p->position - Vec2(currentInNode.x - start.x, currentInNode.y - start.y);
            } else if (positionType == PositionType::RELATIVE) {
                // Takes out only changes of the system's own position; movement of its parent
                // still carries the particles along.
                drawn = p->position - (current - p->startPosition);
            } else {
                drawn = p->position;
            }
            // A batch node draws without visiting its children, so the system's own position has
            // to be added here.
            if (batchNode) drawn = drawn + position;
            updateParticleQuad(p, drawn);
            ++updatedQuadCount;
            ++i;
            continue;
        }

        // Dead: the last live record takes its place (and is stepped at this same index).
        const int freedSlot = p->atlasIndex;
        // If record 1 of 5 dies, record 4 is copied to index 1 with its own slot, and the old
        // record 4 then takes the freed slot. Without that hand-over two records would later write
        // the same quad.
        if (i != particleCount - 1) particles[i] = particles[particleCount - 1];
        if (batchNode) {
            // The batch draws its whole atlas, so the dead particle's last quad would stay on
            // screen if it were not blanked.
            batchNode->disableParticle(atlasIndex + freedSlot);
            // The next addParticle uses this record: it inherits the freed atlas slot.
            particles[particleCount - 1].atlasIndex = freedSlot;
        }
        --particleCount;
        // Tested only when a particle dies, so a system that has not emitted yet is not removed
        // for being empty.
        if (particleCount == 0 && autoRemoveOnFinish) {
            unscheduleUpdate();
            // May free this system: nothing of it is touched afterwards.
            if (parent) parent->removeChild(this, true);
            return;
        }
    }
    // Only for a system that draws itself; a batched one is drawn from the node's atlas.
    if (visible && !batchNode) postStep();
}

// Does nothing here: this is the hook for a subclass that turns particles into quads. It gets the
// point after position type and batching are applied, not the raw position.
void ParticleSystem::updateParticleQuad(ParticleState*, const Vec2&) {}

// [SECTION] Texture, blending, batching

void ParticleSystem::setTexture(Texture2D* tex) {
    // Setting the same texture again leaves the blending state alone.
    if (texture == tex) return;
    texture = tex;
    updateBlendFunc();
}

// Fits blending to the texture. opacityModifyRGB becomes true only if both the blend function and
// the texture are premultiplied; a premultiplied blend on another texture is changed to the
// non-premultiplied one. Without a texture there is nothing to judge by, so nothing changes.
void ParticleSystem::updateBlendFunc() {
    if (!texture) return;
    opacityModifyRGB = false;
    if (blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (texture->hasPremultipliedAlpha()) {
            opacityModifyRGB = true;
        } else {
            blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

// The value kept may differ from the one given, since updateBlendFunc can replace a premultiplied
// blend that does not suit the texture.
void ParticleSystem::setBlendFunc(const BlendFunc& blend) {
    if (blendFunc == blend) return;
    blendFunc = blend;
    updateBlendFunc();
}

bool ParticleSystem::isBlendAdditive() const { return blendFunc == BlendFunc::ADDITIVE; }

// Switching additive off does not restore an earlier blend function; it picks one by the texture's
// alpha, premultiplied if there is no texture yet. opacityModifyRGB is left as it was.
void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        blendFunc = BlendFunc::ADDITIVE;
    } else if (texture && !texture->hasPremultipliedAlpha()) {
        blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

// On joining, record i takes slot i, counted from the start of the system's range: slot 7 of a
// range at 350 is quad 357. The whole array is numbered, not just the live part, so that later
// births have slots too.
void ParticleSystem::setBatchNode(ParticleBatchNode* batch) {
    if (batchNode == batch || !acceptsBatchNode(batch)) return;
    batchNode = batch;
    if (batch) {
        for (int i = 0; i < allocatedCount; ++i) particles[i].atlasIndex = i;
    }
}

// Clearing with null is accepted from anyone, while a batch node is accepted only once it is the
// parent, so it must link the system before setting itself.
bool ParticleSystem::acceptsBatchNode(ParticleBatchNode* batch) const {
    // The link is not held: only the batch node that holds the system may set it (adding the
    // system to it), and clears it when it lets go or dies.
    if (!batch || parent == static_cast<Node*>(batch)) return true;
    logWarning("ParticleSystem: a batch node is set by adding the system to it; refused");
    return false;
}

} // namespace ge
