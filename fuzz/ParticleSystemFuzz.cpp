// Fuzz target: particle property lists from game packages, loaded into a drawing particle system
// that runs and draws on a headless GL context by itself, then two of them batched in one particle
// batch node: reordered, shrunk, grown (refused), taken out and drawn between each step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "HeadlessGL.h"
#include "base/FileUtils.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace {

volatile int sink;

void run(ge::ParticleSystem* system, int frames) {
    for (int i = 0; i < frames; ++i) system->update(1.0f / 30);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::Context& c = fuzzgl::context();
    ge::FileUtils::getInstance()->addSearchPath(c.folder);
    // Far below the shipped limit, so every run stays fast; the refusal is the same.
    ge::ParticleSystem::setMaxParticles(4000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgl::Context& c = fuzzgl::context();
    const ge::ValueMap dictionary =
        ge::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ge::ParticleSystemQuad* alone = ge::ParticleSystemQuad::create(dictionary);
    if (!alone) {
        fuzzgl::endInput();
        return 0;
    }
    run(alone, 3);
    fuzzgl::drawFrame(alone, ge::Node::kFlagTransformDirty);
    alone->setTotalParticles(alone->getTotalParticles() / 2);
    run(alone, 2);
    alone->setTotalParticles(alone->getTotalParticles() * 3 + 1);
    run(alone, 2);
    fuzzgl::drawFrame(alone, 0);

    ge::Texture2D* texture = alone->getTexture();
    if (!texture) texture = ge::Director::getInstance()->getTextureCache()->addImage(c.folder + "fire.png");
    ge::ParticleBatchNode* batch = ge::ParticleBatchNode::createWithTexture(texture, 8);
    ge::ParticleSystemQuad* a = ge::ParticleSystemQuad::create(dictionary);
    ge::ParticleSystemQuad* b = ge::ParticleSystemQuad::create(dictionary);
    if (batch && a && b) {
        batch->addChild(a, 1);
        batch->addChild(b, 0);
        batch->addChild(alone, 2);
        run(a, 3);
        run(b, 3);
        fuzzgl::drawFrame(batch, ge::Node::kFlagTransformDirty);
        batch->reorderChild(b, 5);
        a->setTotalParticles(a->getTotalParticles() / 3);
        b->setTotalParticles(b->getTotalParticles() + 1);
        run(a, 2);
        run(b, 2);
        fuzzgl::drawFrame(batch, 0);
        batch->removeChild(a, true);
        run(b, 2);
        fuzzgl::drawFrame(batch, 0);
        sink = static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
        batch->removeAllChildrenWithCleanup(true);
        run(b, 1);
        fuzzgl::drawFrame(b, 0);
    }
    sink = alone->getParticleCount();
    fuzzgl::endInput();
    return 0;
}
