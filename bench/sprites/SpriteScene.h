// The scene bench_sprites and bench_sprites_lua share: N moving 32 x 32 self-rendering sprites of
// one texture under one root (no batch node), each frame moved by a step the caller gives (C++
// or a script), visited and rendered into the bound off-screen surface; its rate and its
// main-thread CPU per frame split into the move, visit, batch building and GL submission.
// Main thread only.
#pragma once

#include <GLES2/gl2.h>

#include <vector>

#include "../raw_quads/RawQuads.h"
#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NumberUtils.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace spritescene {

// The run at one size: frames per second and main-thread CPU seconds per timed frame.
struct SceneRun {
    double fps = 0;
    double move = 0;
    double visit = 0;
    double batch = 0;
    double submit = 0;
};

// The texture of bench_sprites: the raw baseline's checker, as the engine keeps it.
inline ge::Texture2D* checkerTexture() {
    const std::vector<unsigned char> pixels = rawquads::texturePixels();
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, rawquads::kQuadSize,
                          rawquads::kQuadSize, ge::Size(rawquads::kQuadSize, rawquads::kQuadSize));
    texture->autorelease();
    return texture;
}

// N sprites of the texture, anchored at their lower-left corner, under a new root (retained:
// the caller releases it).
inline ge::Node* spriteRoot(ge::Texture2D* texture, int n, std::vector<ge::Sprite*>* sprites) {
    ge::Node* root = ge::Node::create();
    root->retain();
    for (int i = 0; i < n; ++i) {
        ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(ge::Vec2(0, 0));
        root->addChild(sprite);
        if (sprites) sprites->push_back(sprite);
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return root;
}

// The C++ move: every sprite to where the raw baseline puts its quad i in this frame.
inline void moveSprites(const std::vector<ge::Sprite*>& sprites, int frame) {
    for (size_t i = 0; i < sprites.size(); ++i) {
        float x, y;
        rawquads::quadPosition(static_cast<int>(i), frame, &x, &y);
        sprites[i]->setPosition(x, y);
    }
}

// Frames of the root for about the given seconds, each after move(frame); the last one stays in
// the target for rawquads::litFraction.
template <typename Move>
SceneRun runScene(ge::Node* root, double seconds, Move&& move) {
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    SceneRun run;
    int timed = 0;
    renderer->setSubmissionTiming(true);
    run.fps = rawquads::framesPerSecond(
        [&](int frame) {
            const double started = ge::utils::threadCpuTime();
            move(frame);
            const double moved = ge::utils::threadCpuTime();
            // As the director clears the client's view each frame.
            renderer->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            renderer->resetDrawCounters();
            const double visiting = ge::utils::threadCpuTime();
            root->visit(renderer, ge::Mat4::IDENTITY, 0);
            const double visited = ge::utils::threadCpuTime();
            renderer->render();
            const double rendered = ge::utils::threadCpuTime();
            glFinish();
            if (frame == 0) return;  // the warm-up frame is not timed
            ++timed;
            run.move += moved - started;
            run.visit += visited - visiting;
            run.submit += renderer->getSubmissionSeconds();
            run.batch += rendered - visited - renderer->getSubmissionSeconds();
        },
        seconds);
    renderer->setSubmissionTiming(false);
    if (timed > 0) {
        run.move /= timed;
        run.visit /= timed;
        run.batch /= timed;
        run.submit /= timed;
    }
    return run;
}

} // namespace spritescene
