// bench_sprites: frames per second of N = 1,000, 10,000 and 50,000 moving 32 x 32 self-rendering
// sprites of one texture drawn through the engine (each its own node, no batch node) into a
// 960 x 640 off-screen surface, beside the plain GLES2 baseline, with the ratio engine/raw and
// the engine's main-thread CPU per frame split into visit, batch building and GL submission.
// Each size runs in a process of its own, so no GL or director state carries from one to the
// next; a size whose last frame covers too little of the surface fails, named.
// Usage: bench_sprites [seconds per size] [one size, run in this process].
#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NumberUtils.h"
#include "platform/GLView.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace {

// The engine's run at one size: its rate and its main-thread CPU seconds per timed frame.
struct EngineRun {
    double fps = 0;
    double visit = 0;
    double batch = 0;
    double submit = 0;
};

EngineRun engineRun(int n, double seconds) {
    ge::Director* director = ge::Director::getInstance();
    ge::Renderer* renderer = director->getRenderer();
    const std::vector<unsigned char> pixels = rawquads::texturePixels();
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, rawquads::kQuadSize,
                          rawquads::kQuadSize, ge::Size(rawquads::kQuadSize, rawquads::kQuadSize));
    ge::Node* root = ge::Node::create();
    root->retain();
    std::vector<ge::Sprite*> sprites;
    for (int i = 0; i < n; ++i) {
        ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(ge::Vec2(0, 0));
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();

    EngineRun run;
    int timed = 0;
    renderer->setSubmissionTiming(true);
    run.fps = rawquads::framesPerSecond(
        [&](int frame) {
            for (int i = 0; i < n; ++i) {
                float x, y;
                rawquads::quadPosition(i, frame, &x, &y);
                sprites[static_cast<size_t>(i)]->setPosition(x, y);
            }
            glClear(GL_COLOR_BUFFER_BIT);
            renderer->resetDrawCounters();
            const double started = ge::utils::threadCpuTime();
            root->visit(renderer, ge::Mat4::IDENTITY, 0);
            const double visited = ge::utils::threadCpuTime();
            renderer->render();
            const double rendered = ge::utils::threadCpuTime();
            glFinish();
            if (frame == 0) return;  // the warm-up frame is not timed
            ++timed;
            run.visit += visited - started;
            run.submit += renderer->getSubmissionSeconds();
            run.batch += rendered - visited - renderer->getSubmissionSeconds();
        },
        seconds);
    renderer->setSubmissionTiming(false);
    if (timed > 0) {
        run.visit /= timed;
        run.batch /= timed;
        run.submit /= timed;
    }
    root->release();
    texture->release();
    return run;
}

// One size, engine then baseline, each frame checked; answers the process's exit code.
int runSize(int n, double seconds) {
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;

    const EngineRun engine = engineRun(n, seconds);
    const double engineLit = rawquads::litFraction();
    // The baseline works behind the state cache's back: no vertex array object.
    ge::GLStateCache::bindVAO(0);
    const double raw = rawquads::rawFramesPerSecond(n, seconds);
    const double rawLit = rawquads::litFraction();
    std::printf("N=%6d  engine %8.1f fps  raw %8.1f fps  engine/raw %.2f  lit %5.1f %% / %5.1f %%  "
                "engine CPU per frame: visit %.3f ms  batch %.3f ms  GL submission %.3f ms\n",
                n, engine.fps, raw, raw > 0 ? engine.fps / raw : 0.0, engineLit * 100, rawLit * 100,
                engine.visit * 1e3, engine.batch * 1e3, engine.submit * 1e3);
    std::fflush(stdout);
    const bool covered = rawquads::coverageHolds("engine sprites", n, engineLit);
    const bool rawCovered = rawquads::coverageHolds("raw quads", n, rawLit);

    enginebench::closeEngine(surface);
    return covered && rawCovered ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (argc > 2) return runSize(std::atoi(argv[2]), seconds);
    return enginebench::eachInOwnProcess({1000, 10000, 50000}, [&](int n) { return runSize(n, seconds); }) ? 0 : 1;
}
