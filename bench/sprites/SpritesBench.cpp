// bench_sprites: frames per second of N = 1,000, 10,000 and 50,000 moving 32 x 32 self-rendering
// sprites of one texture drawn through the engine (each its own node, no batch node) into a
// 960 x 640 off-screen surface, beside the plain GLES2 baseline, with the ratio engine/raw and
// the engine's main-thread CPU per frame split into visit, batch building and GL submission.
// Each size runs in a process of its own, so no GL or director state carries from one to the
// next; a size whose last frame covers too little of the surface fails, named.
// Usage: bench_sprites [seconds per size] [one size, run in this process].
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "SpriteScene.h"
#include "renderer/GLStateCache.h"

namespace {

// One size, engine then baseline, each frame checked; answers the process's exit code.
int runSize(int n, double seconds) {
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;

    std::vector<ge::Sprite*> sprites;
    ge::Node* root = spritescene::spriteRoot(spritescene::checkerTexture(), n, &sprites);
    const spritescene::SceneRun engine =
        spritescene::runScene(root, seconds, [&](int frame) { spritescene::moveSprites(sprites, frame); });
    const double engineLit = rawquads::litFraction();
    root->release();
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
