// What the armature node tests share: armature data built in code and stored in the data
// manager (armatures, bones, movements, tracks, key frames, textures), sprite frames of solid
// textures in the sprite-frame cache, and frame stepping of one armature.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor-support/studio/armature/ArmatureTestFixture.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/RefPtr.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/Bone.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/DisplayData.h"
#include "studio/armature/DisplayManager.h"
#include "studio/armature/FrameData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"
#include "studio/armature/Tween.h"

namespace armature_node_test {

// update() takes seconds, so stepping twelve of these moves an armature 0.2 s, or twelve data
// frames.
constexpr float kFrame = 1.0f / 60;  // one data frame

// Compares through Rect::equals and, on a mismatch, prints the rectangle that was got; the wanted
// one has to be read from the call.
inline ::testing::AssertionResult sameRect(const ge::Rect& got, const ge::Rect& want) {
    if (got.equals(want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.origin.x << ", " << got.origin.y << ", " << got.size.width
                                         << ", " << got.size.height << ")";
}

// The builders store plain data in the manager, and nothing is posed until a test calls
// Armature::create. Data therefore has to be complete before that call: armatureData first, then
// bones and movements, then tracks.
class ArmatureNodeTest : public armature_test::ArmatureTest {
protected:
    // An armature stored under name, with an animation of the same name.
    studio::ArmatureData* armatureData(const std::string& name, float version = 0.3f) {
        // Both halves are stored because an armature is not made from armature data alone. The
        // animation starts without movements, so a test still has to add at least one before
        // create() succeeds.
        studio::ArmatureData* data = studio::ArmatureData::create();
        data->name = name;
        data->dataVersion = version;
        manager()->addArmatureData(name, data);
        studio::AnimationData* animation = studio::AnimationData::create();
        animation->name = name;
        manager()->addAnimationData(name, animation);
        return data;
    }
    studio::AnimationData* animationOf(const std::string& name) { return manager()->getAnimationData(name); }

    // The parent is stored as a name and not looked up here, so it may be declared later, be
    // missing, or form a cycle. The order of sprites gives the display indices: with {"skin0",
    // "skin1"}, index 1 is skin1. Position and z order are left to the caller, through the
    // returned pointer.
    studio::BoneData* boneData(studio::ArmatureData* armature, const std::string& name, const std::string& parent = "",
                               const std::vector<std::string>& sprites = {}) {
        studio::BoneData* bone = studio::BoneData::create();
        bone->name = name;
        bone->parentName = parent;
        for (const std::string& sprite : sprites) bone->addDisplayData(spriteDisplay(sprite));
        armature->addBoneData(bone);
        return bone;
    }

    static studio::SpriteDisplayData* spriteDisplay(const std::string& name) {
        studio::SpriteDisplayData* display = studio::SpriteDisplayData::create();
        display->displayName = name;
        return display;
    }

    // armatureData(armature) must have run first: the animation it stored is looked up here and
    // used without a null check. The order of calls matters too, since the first movement added is
    // the one that poses a new armature.
    studio::MovementData* movement(const std::string& armature, const std::string& name, int duration,
                                   int durationTo = 0, bool loop = true) {
        studio::MovementData* data = studio::MovementData::create();
        data->name = name;
        data->duration = duration;
        data->durationTo = durationTo;
        data->loop = loop;
        animationOf(armature)->addMovement(data);
        return data;
    }

    // The bone's name is what ties the track to its bone. Frames are added in the order given, and
    // callers list them by rising frameIndex.
    static studio::MovementBoneData* track(studio::MovementData* movement, const std::string& bone,
                                           const std::vector<studio::FrameData*>& frames) {
        studio::MovementBoneData* data = studio::MovementBoneData::create();
        data->name = bone;
        for (studio::FrameData* frame : frames) data->addFrameData(frame);
        movement->addMovementBoneData(data);
        return data;
    }

    // With the defaults, key(0) selects the bone's first display at frame zero without shifting
    // it, which is all that a bone needs to show its skin.
    static studio::FrameData* key(int frameIndex, float x = 0, int displayIndex = 0, const std::string& event = "") {
        studio::FrameData* frame = studio::FrameData::create();
        frame->frameIndex = frameIndex;
        frame->x = x;
        frame->displayIndex = displayIndex;
        frame->eventName = event;
        return frame;
    }

    // The pivot is a fraction of the texture's size: (0, 0) anchors a skin at its origin corner,
    // so its box starts at the bone's position.
    studio::TextureData* textureData(const std::string& name, float pivotX, float pivotY) {
        studio::TextureData* data = studio::TextureData::create();
        data->name = name;
        data->pivotX = pivotX;
        data->pivotY = pivotY;
        manager()->addTextureData(name, data);
        return data;
    }

    // The frame "name.png": a w x h texture of one colour, premultiplied or not.
    static void spriteFrame(const std::string& name, int w, int h, bool premultiplied = false,
                            unsigned char r = 255, unsigned char g = 255, unsigned char b = 255) {
        // Four bytes per texel, so a 2 x 2 frame has 16. Alpha is 255 throughout, which makes the
        // colours the same with or without premultiplication; the flag changes just how the
        // texture is marked.
        std::vector<unsigned char> texels;
        for (int i = 0; i < w * h; ++i) texels.insert(texels.end(), {r, g, b, 255});
        ge::Image image;
        image.initWithRawData(texels.data(), static_cast<ssize_t>(texels.size()), w, h, 8, premultiplied);
        // The first reference made by new is handed to the autorelease pool, so no release is
        // needed here.
        auto* texture = new ge::Texture2D();
        texture->initWithImage(&image);
        texture->autorelease();
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(
            ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))),
            name + ".png");
    }

    // What only the autorelease pool still held goes now, as at the end of a frame.
    static void drainPool() { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // n updates of one data frame each.
    static void step(studio::Armature* armature, int n = 1) {
        for (int i = 0; i < n; ++i) armature->update(kFrame);
    }

    // Elements 12 and 13 hold the translation of the column-major matrix. The result is the bone's
    // origin in the armature's space, without the armature's own position.
    static ge::Vec2 worldXY(const studio::Bone* bone) {
        const ge::Mat4 m = bone->getNodeToArmatureTransform();
        return ge::Vec2(m.m[12], m.m[13]);
    }
};

} // namespace armature_node_test
