// bench_armature: 200 armatures of 20 bones each playing a looping movement at once into a
// 960 x 640 off-screen surface: milliseconds per frame of the update (movement clocks, tweens,
// bone transforms, skins) and of the draw (visit, batching, GL), beside a baseline of as many
// plain sprites (4,000) posed by hand each frame, with the ratios armature/baseline.
// Usage: bench_armature [frames]
#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/DisplayData.h"
#include "studio/armature/FrameData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace {

// Compares 4,000 parts posed by armature animation with 4,000 sprites posed by direct calls. main
// opens the engine, registers the part's frame and then sends both scenes, one after the other,
// through the same frame loop, which times update and draw separately. The armature data goes into
// a shared manager and is found again by name, so the sprite frame and the data are stored before
// the first armature is made. The exit code reports whether both scenes lit enough of the surface
// for their times to mean anything.
constexpr int kArmatures = 200;
constexpr int kBones = 20;
constexpr int kPartSize = 16;
// A fixed step, so the movement advances equally per frame however fast the machine runs.
constexpr float kDt = 1.0f / 60;

// Holds sums while the frames run; timeFrames turns them into averages before it returns.
struct Split {
    double update = 0;  // ms per frame
    double draw = 0;
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One flat opaque colour: 16 x 16 texels of four bytes, 1,024 bytes in all. The caller owns the
// reference that new gives, and main releases it after both runs.
ge::Texture2D* partTexture() {
    std::vector<unsigned char> texels;
    for (int i = 0; i < kPartSize * kPartSize; ++i) texels.insert(texels.end(), {200, 120, 60, 255});
    auto* texture = new ge::Texture2D();
    texture->initWithData(texels.data(), texels.size(), ge::Texture2D::PixelFormat::RGBA8888, kPartSize, kPartSize,
                          ge::Size(kPartSize, kPartSize));
    return texture;
}

// "runner": a binary tree of 20 bones, each showing the frame "part.png", and one looping
// movement of 60 frames whose three key frames per bone turn and stretch the bone.
void storeRunner() {
    studio::ArmatureDataManager* manager = studio::ArmatureDataManager::getInstance();
    studio::ArmatureData* armature = studio::ArmatureData::create();
    armature->name = "runner";
    armature->dataVersion = 0.3f;
    studio::AnimationData* animation = studio::AnimationData::create();
    animation->name = "runner";
    studio::MovementData* run = studio::MovementData::create();
    run->name = "run";
    run->duration = 60;
    run->loop = true;
    for (int i = 0; i < kBones; ++i) {
        studio::BoneData* bone = studio::BoneData::create();
        bone->name = "bone" + std::to_string(i);
        // Bones 1 and 2 hang on bone 0, bones 3 and 4 on bone 1, and bone 19 on bone 9. A parent's
        // index is lower than its child's, so the parent is already added when the child names it.
        if (i > 0) bone->parentName = "bone" + std::to_string((i - 1) / 2);
        bone->x = i > 0 ? 12.0f : 0.0f;
        bone->y = static_cast<float>(i % 3) * 4.0f;
        studio::SpriteDisplayData* display = studio::SpriteDisplayData::create();
        display->displayName = "part.png";
        bone->addDisplayData(display);
        armature->addBoneData(bone);

        studio::MovementBoneData* track = studio::MovementBoneData::create();
        track->name = bone->name;
        for (int k = 0; k < 3; ++k) {
            studio::FrameData* frame = studio::FrameData::create();
            // Key frames fall at 0, 30 and 60, the last at the movement's duration.
            frame->frameIndex = k * 30;
            // k % 2 runs 0, 1, 0, so skewX is -0.15, 0.15, -0.15 and scaleX 1.0, 1.2, 1.0. The
            // last pose equals the first, which lets the loop restart without a jump.
            frame->skewX = 0.3f * static_cast<float>(k % 2) - 0.15f;
            frame->skewY = -frame->skewX;
            frame->scaleX = 1.0f + 0.2f * static_cast<float>(k % 2);
            frame->tweenEasing = k == 1 ? 2 : 0;
            track->addFrameData(frame);
        }
        run->addMovementBoneData(track);
    }
    animation->addMovement(run);
    manager->addArmatureData("runner", armature);
    manager->addAnimationData("runner", animation);
    studio::TextureData* texture = studio::TextureData::create();
    texture->name = "part";
    manager->addTextureData("part", texture);
}

// update receives the frame number starting at -1, so it must cope with a negative value. frames
// must be at least 1 because the sums are divided by it; main sees to that.
template <typename Update, typename Root>
Split timeFrames(int frames, Update&& update, Root* root) {
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    Split split;
    for (int frame = -1; frame < frames; ++frame) {  // frame -1 warms up, untimed
        const auto started = Clock::now();
        update(frame);
        const double updated = msSince(started);
        // The clear is issued between the two timed spans, so the call itself counts in neither.
        glClear(GL_COLOR_BUFFER_BIT);
        const auto drawing = Clock::now();
        root->visit(renderer, ge::Mat4::IDENTITY, 0);
        renderer->render();
        // Waits until GL has carried out the commands; without it the clock could stop while
        // drawing was still queued.
        glFinish();
        const double drawn = msSince(drawing);
        // This loop does not go through the director's main loop, so the pool is emptied by hand,
        // outside the timed spans. After the first clear only retained objects and their children
        // are left, which is why both scenes retain their root.
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        if (frame < 0) continue;
        split.update += updated;
        split.draw += drawn;
    }
    split.update /= frames;
    split.draw /= frames;
    return split;
}

Split armatureRun(int frames, double* lit) {
    storeRunner();
    // Plain pointers without references: the root keeps the armatures alive, so the list is good
    // only until the root is released.
    std::vector<studio::Armature*> armatures;
    ge::Node* root = ge::Node::create();
    root->retain();
    for (int i = 0; i < kArmatures; ++i) {
        studio::Armature* armature = studio::Armature::create("runner");
        if (!armature) {
            std::fprintf(stderr, "the armature was not made\n");
            std::exit(1);
        }
        // A grid of 20 columns and 10 rows. The last armature, i = 199, stands at x = 30 + 19 * 46
        // = 904 and y = 40 + 9 * 60 = 580, still inside the 960 x 640 surface.
        armature->setPosition(static_cast<float>(30 + (i % 20) * 46), static_cast<float>(40 + (i / 20) * 60));
        armature->getAnimation()->play("run");
        // Gives neighbours different starting frames, so they do not all tween the same pose. play
        // comes first because this call names no movement.
        armature->getAnimation()->gotoAndPlay(i % 60);
        root->addChild(armature);
        armatures.push_back(armature);
    }
    const Split split = timeFrames(
        frames,
        [&](int) {
            for (studio::Armature* armature : armatures) armature->update(kDt);
        },
        root);
    *lit = rawquads::litFraction();
    // The lit fraction is read before this, while the last frame's picture is still on the
    // surface.
    root->release();
    return split;
}

// The same number of sprites, each turned and moved by hand every frame.
Split spriteRun(int frames, ge::Texture2D* texture, double* lit) {
    std::vector<ge::Sprite*> sprites;
    ge::Node* root = ge::Node::create();
    root->retain();
    for (int i = 0; i < kArmatures * kBones; ++i) {
        ge::Sprite* sprite = ge::Sprite::createWithTexture(texture);
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    const Split split = timeFrames(
        frames,
        [&](int frame) {
            for (size_t i = 0; i < sprites.size(); ++i) {
                const int armature = static_cast<int>(i) / kBones;
                const int bone = static_cast<int>(i) % kBones;
                const float phase = static_cast<float>(frame + armature) * 0.1f;
                // The same grid as the armatures, with the 20 sprites of a group spread a little:
                // group 21, bone 7 lands at x = 30 + 46 + 14 = 90 and y = 40 + 60 + 2 = 102.
                sprites[i]->setPosition(static_cast<float>(30 + (armature % 20) * 46 + bone * 2),
                                        static_cast<float>(40 + (armature / 20) * 60 + bone % 5));
                sprites[i]->setRotation(std::sin(phase + static_cast<float>(bone)) * 10.0f);
            }
        },
        root);
    *lit = rawquads::litFraction();
    root->release();
    return split;
}

} // namespace

int main(int argc, char** argv) {
    // An argument that is not a number reads as 0 and is raised to 1, so the averages never divide
    // by zero.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;
    ge::Texture2D* texture = partTexture();
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(
        ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, kPartSize, kPartSize)), "part.png");

    double armatureLit = 0, spriteLit = 0;
    const Split armature = armatureRun(frames, &armatureLit);
    const Split sprites = spriteRun(frames, texture, &spriteLit);
    std::printf("%d armatures x %d bones, %d frames\n", kArmatures, kBones, frames);
    std::printf("armatures: update %.3f ms  draw %.3f ms  per frame  (lit %.1f %%)\n", armature.update, armature.draw,
                armatureLit * 100);
    std::printf("sprites:   update %.3f ms  draw %.3f ms  per frame  (lit %.1f %%)\n", sprites.update, sprites.draw,
                spriteLit * 100);
    std::printf("armature/sprites: update %.2f  draw %.2f\n", sprites.update > 0 ? armature.update / sprites.update : 0.0,
                sprites.draw > 0 ? armature.draw / sprites.draw : 0.0);

    // The managers and the texture go before the engine closes, because deleting a GL texture
    // needs its context.
    studio::ArmatureDataManager::destroyInstance();
    ge::SpriteFrameCache::destroyInstance();
    texture->release();
    enginebench::closeEngine(surface);
    // One per cent of lit pixels is the least that counts as drawn; a scene that failed to show
    // would otherwise report a very fast time.
    const bool drawn = armatureLit > 0.01 && spriteLit > 0.01;
    if (!drawn) std::fprintf(stderr, "a run drew nothing\n");
    return drawn ? 0 : 1;
}
