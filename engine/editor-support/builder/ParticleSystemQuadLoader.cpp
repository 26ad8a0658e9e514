// The particle system loader.
#include "builder/ParticleSystemQuadLoader.h"

#include <cstring>

#include "2d/particles/ParticleSystemQuad.h"
#include "builder/LoaderProperties.h"

namespace builder {

namespace {

using ge::ParticleSystem;

// Creates a particle system node and turns the properties read from a document into calls on its
// setters, chosen by property name. The apply methods cast the node through particlesOf and
// compare the name. A node of another type, or a name not known here, goes on to the NodeLoader
// method of the same name with its arguments unchanged. Float properties that come with a variance
// share the kVariances table instead of a chain of comparisons. The loader keeps no state of its
// own between calls.
ge::ParticleSystemQuad* particlesOf(ge::Node* node) {
    return dynamic_cast<ge::ParticleSystemQuad*>(node);
}

// A value and its variance: the two setters of one variance property.
struct VarianceSetters {
    const char* name;
    void (ParticleSystem::*value)(float);
    void (ParticleSystem::*variance)(float);
};

// applyFloatVariance searches this table from the top, so a name should appear once: a second row
// with the same name would not be reached. The names must match the document's property names
// exactly, case included. The setters belong to the ParticleSystem base and are called through a
// ParticleSystemQuad pointer. Another float pair property needs just a new row here.
const VarianceSetters kVariances[] = {
    {"life", &ParticleSystem::setLife, &ParticleSystem::setLifeVar},
    {"startSize", &ParticleSystem::setStartSize, &ParticleSystem::setStartSizeVar},
    {"endSize", &ParticleSystem::setEndSize, &ParticleSystem::setEndSizeVar},
    {"startSpin", &ParticleSystem::setStartSpin, &ParticleSystem::setStartSpinVar},
    {"endSpin", &ParticleSystem::setEndSpin, &ParticleSystem::setEndSpinVar},
    {"angle", &ParticleSystem::setAngle, &ParticleSystem::setAngleVar},
    {"speed", &ParticleSystem::setSpeed, &ParticleSystem::setSpeedVar},
    {"tangentialAccel", &ParticleSystem::setTangentialAccel, &ParticleSystem::setTangentialAccelVar},
    {"radialAccel", &ParticleSystem::setRadialAccel, &ParticleSystem::setRadialAccelVar},
    {"startRadius", &ParticleSystem::setStartRadius, &ParticleSystem::setStartRadiusVar},
    {"endRadius", &ParticleSystem::setEndRadius, &ParticleSystem::setEndRadiusVar},
    {"rotatePerSecond", &ParticleSystem::setRotatePerSecond, &ParticleSystem::setRotatePerSecondVar},
};

} // namespace

// The loader is handed to the autorelease pool, so a caller that wants to keep it must take its
// own reference.
ParticleSystemQuadLoader* ParticleSystemQuadLoader::create() {
    auto* loader = new ParticleSystemQuadLoader();
    loader->autorelease();
    return loader;
}

// Neither the parent nor the reader is used; the node starts with its defaults and gets its
// settings later through the apply methods.
ge::Node* ParticleSystemQuadLoader::newNode(ge::Node*, GEBReader*) {
    return ge::ParticleSystemQuad::create();
}

void ParticleSystemQuadLoader::applyEnumeration(ge::Node* node, ge::Node* parent, const char* name, int value,
                                                GEBReader* reader) {
    ge::ParticleSystemQuad* particles = particlesOf(node);
    // The name is claimed before the value is tested, so an emitterMode of 2 is dropped here and
    // does not reach NodeLoader.
    if (particles && std::strcmp(name, "emitterMode") == 0) {
        // A file's number outside the two modes changes nothing.
        if (value == 0 || value == 1) particles->setEmitterMode(static_cast<ParticleSystem::Mode>(value));
    } else {
        NodeLoader::applyEnumeration(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyPoint(ge::Node* node, ge::Node* parent, const char* name, const ge::Vec2& value,
                                          GEBReader* reader) {
    ge::ParticleSystemQuad* particles = particlesOf(node);
    if (particles && std::strcmp(name, "posVar") == 0) {
        particles->setPosVar(value);
    } else if (particles && std::strcmp(name, "gravity") == 0) {
        particles->setGravity(value);
    } else {
        NodeLoader::applyPoint(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                                          GEBReader* reader) {
    ge::ParticleSystemQuad* particles = particlesOf(node);
    if (particles && std::strcmp(name, "emissionRate") == 0) {
        particles->setEmissionRate(value);
    } else if (particles && std::strcmp(name, "duration") == 0) {
        particles->setDuration(value);
    } else {
        NodeLoader::applyFloat(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyInteger(ge::Node* node, ge::Node* parent, const char* name, int value,
                                            GEBReader* reader) {
    ge::ParticleSystemQuad* particles = particlesOf(node);
    if (particles && std::strcmp(name, "totalParticles") == 0) {
        particles->setTotalParticles(value);
    } else {
        NodeLoader::applyInteger(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyFloatVariance(ge::Node* node, ge::Node* parent, const char* name,
                                                  const FloatPair& value, GEBReader* reader) {
    // A failed cast skips the search and falls through to NodeLoader below.
    if (ge::ParticleSystemQuad* particles = particlesOf(node)) {
        for (const VarianceSetters& setters : kVariances) {
            // For "life" with the pair 2 and 0.5, the first row matches and the calls are
            // setLife(2), then setLifeVar(0.5).
            if (std::strcmp(name, setters.name) == 0) {
                (particles->*setters.value)(value[0]);
                (particles->*setters.variance)(value[1]);
                // Without this return a handled property would also reach the NodeLoader call
                // after the loop.
                return;
            }
        }
    }
    NodeLoader::applyFloatVariance(node, parent, name, value, reader);
}

void ParticleSystemQuadLoader::applyColor4Variance(ge::Node* node, ge::Node* parent, const char* name,
                                                   const Color4FPair& value, GEBReader* reader) {
    ge::ParticleSystemQuad* particles = particlesOf(node);
    // Both colour properties carry a pair: element 0 is the colour itself, element 1 its variance.
    if (particles && std::strcmp(name, "startColor") == 0) {
        particles->setStartColor(value[0]);
        particles->setStartColorVar(value[1]);
    } else if (particles && std::strcmp(name, "endColor") == 0) {
        particles->setEndColor(value[0]);
        particles->setEndColorVar(value[1]);
    } else {
        NodeLoader::applyColor4Variance(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyBlendFunc(ge::Node* node, ge::Node* parent, const char* name,
                                              const ge::BlendFunc& value, GEBReader* reader) {
    // The helper receives the cast pointer even when the cast gave null; a false result means the
    // property was not taken, and NodeLoader gets it.
    if (!applyBlendFuncProperty(particlesOf(node), name, value)) {
        NodeLoader::applyBlendFunc(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyTexture(ge::Node* node, ge::Node* parent, const char* name,
                                            ge::Texture2D* value, GEBReader* reader) {
    ge::ParticleSystemQuad* particles = particlesOf(node);
    if (particles && std::strcmp(name, "texture") == 0) {
        // A null texture is passed on as well, so it replaces whatever texture the system had.
        particles->setTexture(value);
        // Additive blending is switched on after a real texture has been set; a null one leaves
        // the blend setting as it was.
        if (value) particles->setBlendAdditive(true);
    } else {
        NodeLoader::applyTexture(node, parent, name, value, reader);
    }
}

} // namespace builder
