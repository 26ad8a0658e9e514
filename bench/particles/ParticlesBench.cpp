// bench_particles: the per-frame cost of 10,000 live particles as one self-drawing system and as
// ten systems of 1,000 in one batch node, drawn with a 32 x 32 texture into a 960 x 640
// off-screen surface: frames per second, the main thread's CPU per frame split into the
// particle update, the visit and the renderer (batch building, GL submission), the share of the
// frame the engine's CPU takes, and the plain GLES2 baseline of as many quads with the ratio.
// Each case runs in a process of its own; a case whose last frame covers too little fails.
// Usage: bench_particles [seconds per case] [one case (0 single, 1 batched), run in this process].
#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "2d/node/Node.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NumberUtils.h"
#include "platform/GLView.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

constexpr int kParticles = 10000;
constexpr int kBatchedSystems = 10;

// Long-lived particles spread over the whole surface, drifting slowly, all emitted at once.
ge::ParticleSystemQuad* spreadSystem(int count, ge::Texture2D* texture) {
    ge::ParticleSystemQuad* system = ge::ParticleSystemQuad::createWithTotalParticles(count);
    system->setTexture(texture);
    system->setBlendFunc(ge::BlendFunc::DISABLE);
    system->setDuration(ge::ParticleSystem::kDurationInfinity);
    system->setLife(10000);
    system->setEmissionRate(1e7f);
    system->setSourcePosition(ge::Vec2(rawquads::kWidth / 2.0f, rawquads::kHeight / 2.0f));
    system->setPosVar(ge::Vec2(rawquads::kWidth / 2.0f, rawquads::kHeight / 2.0f));
    system->setSpeed(5);
    system->setSpeedVar(5);
    system->setAngleVar(180);
    system->setStartSize(rawquads::kQuadSize);
    system->setEndSize(ge::ParticleSystem::kStartSizeEqualToEndSize);
    system->setStartSpinVar(180);
    system->setEndSpinVar(180);
    system->setStartColor(ge::Color4F(1, 1, 1, 1));
    system->setEndColor(ge::Color4F(1, 1, 1, 1));
    return system;
}

struct EngineRun {
    double fps = 0;
    double update = 0;
    double visit = 0;
    double batch = 0;
    double submit = 0;
    double frame = 0;  // wall seconds
    int live = 0;
};

EngineRun engineRun(bool batched, double seconds) {
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    const std::vector<unsigned char> pixels = rawquads::texturePixels();
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, rawquads::kQuadSize,
                          rawquads::kQuadSize, ge::Size(rawquads::kQuadSize, rawquads::kQuadSize));
    ge::Node* root = ge::Node::create();
    root->retain();
    std::vector<ge::ParticleSystemQuad*> systems;
    if (batched) {
        ge::ParticleBatchNode* batch = ge::ParticleBatchNode::createWithTexture(texture, kParticles);
        batch->setBlendFunc(ge::BlendFunc::DISABLE);
        root->addChild(batch);
        for (int i = 0; i < kBatchedSystems; ++i) {
            systems.push_back(spreadSystem(kParticles / kBatchedSystems, texture));
            batch->addChild(systems.back());
        }
    } else {
        systems.push_back(spreadSystem(kParticles, texture));
        root->addChild(systems.back());
    }
    for (ge::ParticleSystemQuad* s : systems) s->update(0.01f);  // every particle alive from the start
    ge::PoolManager::getInstance()->getCurrentPool()->clear();

    EngineRun run;
    int timed = 0;
    renderer->setSubmissionTiming(true);
    double wallStart = 0;
    run.fps = rawquads::framesPerSecond(
        [&](int frame) {
            glClear(GL_COLOR_BUFFER_BIT);
            renderer->resetDrawCounters();
            const double started = ge::utils::threadCpuTime();
            for (ge::ParticleSystemQuad* s : systems) s->update(1.0f / 60);
            const double updated = ge::utils::threadCpuTime();
            root->visit(renderer, ge::Mat4::IDENTITY, 0);
            const double visited = ge::utils::threadCpuTime();
            renderer->render();
            const double rendered = ge::utils::threadCpuTime();
            glFinish();
            if (frame == 0) {
                wallStart = ge::utils::gettime();
                return;  // the warm-up frame is not timed
            }
            ++timed;
            run.update += updated - started;
            run.visit += visited - updated;
            run.submit += renderer->getSubmissionSeconds();
            run.batch += rendered - visited - renderer->getSubmissionSeconds();
        },
        seconds);
    renderer->setSubmissionTiming(false);
    if (timed > 0) {
        run.frame = (ge::utils::gettime() - wallStart) / timed;
        run.update /= timed;
        run.visit /= timed;
        run.batch /= timed;
        run.submit /= timed;
    }
    for (ge::ParticleSystemQuad* s : systems) run.live += s->getParticleCount();
    root->release();
    texture->release();
    return run;
}

int runCase(bool batched, double seconds) {
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;

    const EngineRun engine = engineRun(batched, seconds);
    const double engineLit = rawquads::litFraction();
    ge::GLStateCache::bindVAO(0);
    const double raw = rawquads::rawFramesPerSecond(kParticles, seconds);
    const double engineCpu = engine.update + engine.visit + engine.batch;
    const char* name = batched ? "10 x 1,000 in a batch node" : "1 x 10,000 self-drawing ";
    std::printf("%s live %5d  engine %7.1f fps  raw %7.1f fps  engine/raw %.2f  lit %5.1f %%  per frame: "
                "update %.3f ms  visit %.3f ms  batch %.3f ms  GL submission %.3f ms  frame %.3f ms  "
                "engine CPU share %.0f %%\n",
                name, engine.live, engine.fps, raw, raw > 0 ? engine.fps / raw : 0.0, engineLit * 100,
                engine.update * 1e3, engine.visit * 1e3, engine.batch * 1e3, engine.submit * 1e3, engine.frame * 1e3,
                engine.frame > 0 ? engineCpu / engine.frame * 100 : 0.0);
    std::fflush(stdout);
    const bool covered = rawquads::coverageHolds(name, kParticles, engineLit) && engine.live == kParticles;

    enginebench::closeEngine(surface);
    return covered ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (argc > 2) return runCase(std::atoi(argv[2]) != 0, seconds);
    return enginebench::eachInOwnProcess({0, 1}, [&](int batched) { return runCase(batched != 0, seconds); }) ? 0 : 1;
}
