// The armature JSON form: the byte-order mark, the content scale, the version rules for frame
// timing, skews and colours, and the values of displays, movements, frames and textures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/AutoreleasePool.h"
#include "engine/platform/FileTestSupport.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/DataReaderHelper.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace armature_json_form_test {

using Context = studio::DataReaderHelper::DecodeContext;

// Feeds JSON text to the decoder and checks the objects it builds. Without a request in the
// context the decoder stores its results in the manager at once, and the helpers look the wanted
// piece up there; the last test attaches a request and finds the results in the context. Much of
// the decoding depends on the data version, so the helpers take it as a parameter and several
// tests run the same input on both sides of a limit. The returned pointers belong to the manager
// and end with it in TearDown.
class ArmatureJsonFormTest : public ::testing::Test {
protected:
    // The manager is shared by the whole process. Without this, names decoded by one test would
    // still be found by the next, and counts of stored armatures would be off.
    void TearDown() override {
        studio::ArmatureDataManager::destroyInstance();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    studio::ArmatureDataManager* manager() { return studio::ArmatureDataManager::getInstance(); }

    // Decodes content as a synchronous load of a file in the folder fx.
    void decode(const std::string& content) {
        // The context has no request, which makes this a synchronous decode whose results go
        // straight to the manager.
        Context context;
        // This is the key under which the decoded names are listed, so a test can drop them again
        // with removeArmatureFileInfo("fx/hero.json").
        context.fileName = "fx/hero.json";
        context.basePath = "fx/";
        studio::DataReaderHelper::getInstance()->addDataFromJsonCache(content, &context);
    }

    // A file with one armature of the given version and one animation "hero" with movement
    // "walk" whose track "body" has the given frames.
    studio::MovementBoneData* decodeTrack(const std::string& version, const std::string& frames) {
        // The version is pasted in unquoted and so must be text that reads as a JSON number;
        // frames is one or more frame objects separated by commas. The armature comes first
        // because its version governs how the animation is read.
        decode(R"({"armature_data":[{"name":"hero","version":)" + version + R"(}],)"
               R"("animation_data":[{"name":"hero","mov_data":[{"name":"walk","mov_bone_data":[)"
               R"({"name":"body","frame_data":[)" + frames + "]}]}]}]}");
        studio::AnimationData* animation = manager()->getAnimationData("hero");
        // Gives null when a level is missing, so that the caller's ASSERT_NE fails cleanly and
        // nothing is read through a null pointer.
        if (!animation || !animation->getMovement("walk")) return nullptr;
        return animation->getMovement("walk")->getMovementBoneData("body");
    }

    // The bone text must name its bone "body", since that is the name looked up at the end.
    // Repeated calls replace the armature "hero", so a bone pointer from an earlier call should
    // not be used after the next one.
    studio::BoneData* decodeBone(const std::string& version, const std::string& bone, float scale = 1.0f) {
        decode(R"({"content_scale":)" + std::to_string(scale) + R"(,"armature_data":[{"name":"hero","version":)" +
               version + R"(,"bone_data":[)" + bone + "]}]}");
        studio::ArmatureData* armature = manager()->getArmatureData("hero");
        return armature ? armature->getBoneData("body") : nullptr;
    }
};

TEST_F(ArmatureJsonFormTest, aByteOrderMarkIsSkipped) {
    const std::string body = R"({"armature_data":[{"name":"hero"}]})";
    // The mark is the three bytes EF BB BF. The JSON text starts only after them, so they must be
    // stepped over before parsing.
    decode("\xEF\xBB\xBF" + body);
    EXPECT_NE(nullptr, manager()->getArmatureData("hero"));

    ge_test::TempDir dir;
    // A raw string does not process escapes, so the mark stands in an ordinary literal that is
    // joined to the raw one. This case goes through a real file, the one above through text in
    // memory.
    ASSERT_TRUE(ge_test::writeFile(dir / "bom.json", "\xEF\xBB\xBF" R"({"armature_data":[{"name":"bom"}]})"));
    manager()->addArmatureFileInfo(dir / "bom.json");
    EXPECT_NE(nullptr, manager()->getArmatureData("bom"));

    // Nothing is left after the mark is skipped. The decoder has to accept that, and "hero" and
    // "bom" remain the only armatures.
    decode("\xEF\xBB\xBF");
    EXPECT_EQ(2u, manager()->getArmatureDatas().size()) << "a mark alone adds nothing";
}

TEST_F(ArmatureJsonFormTest, theContentScaleScalesPositionsOnly) {
    studio::BoneData* bone = decodeBone("1.1", R"({"name":"body","x":10,"y":-4,"kX":0.5,"cX":2,"color":{"r":9},)"
                                               R"("display_data":[{"name":"arm.png","skin_data":[{"x":6,"y":8,"cY":3}]}]})",
                                        0.5f);
    ASSERT_NE(nullptr, bone);
    // With a scale of 0.5, x goes from 10 to 5 and y from -4 to -2, while skew, scale and colour
    // are taken as written.
    EXPECT_EQ(5.0f, bone->x);
    EXPECT_EQ(-2.0f, bone->y);
    EXPECT_EQ(0.5f, bone->skewX);
    EXPECT_EQ(2.0f, bone->scaleX);
    EXPECT_EQ(9, bone->r);
    auto* sprite = dynamic_cast<studio::SpriteDisplayData*>(bone->getDisplayData(0));
    ASSERT_NE(nullptr, sprite);
    // The skin of a display has its own transform and is scaled by the same rule: 6 to 3 and 8 to
    // 4, with cY still 3.
    EXPECT_EQ(3.0f, sprite->skinData.x);
    EXPECT_EQ(4.0f, sprite->skinData.y);
    EXPECT_EQ(3.0f, sprite->skinData.scaleY);

    // Frames follow the same rule as bones and skins: x goes from 8 to 4 and y from 2 to 1, and cX
    // stays 4.
    decode(R"({"content_scale":0.5,"armature_data":[{"name":"a","version":0.3}],"animation_data":[{"name":"a",)"
           R"("mov_data":[{"name":"m","mov_bone_data":[{"name":"b","frame_data":[{"x":8,"y":2,"cX":4}]}]}]}]})");
    studio::FrameData* frame = manager()->getAnimationData("a")->getMovement("m")->getMovementBoneData("b")->getFrameData(0);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(4.0f, frame->x);
    EXPECT_EQ(1.0f, frame->y);
    EXPECT_EQ(4.0f, frame->scaleX);
}

TEST_F(ArmatureJsonFormTest, belowVersion03FramesAreTimedByTheirDurationsAndClosed) {
    studio::MovementBoneData* track = decodeTrack(
        "0.2", R"({"dr":4,"fi":7,"x":1},{"dr":6,"fi":9,"x":2,"twEP":[0.1,0.9],"evt":"hit"})");
    ASSERT_NE(nullptr, track);
    // Two frames are given and three come out, because a closing frame is added after the last.
    ASSERT_EQ(3u, track->frameList.size());
    // The "fi" values 7 and 9 are not used. Each frame starts where the durations before it end:
    // the first at 0, the second at 0 + 4 = 4, and the track lasts 4 + 6 = 10.
    EXPECT_EQ(0, track->getFrameData(0)->frameIndex);
    EXPECT_EQ(4, track->getFrameData(0)->duration);
    EXPECT_EQ(4, track->getFrameData(1)->frameIndex);
    EXPECT_EQ(10.0f, track->duration);
    // The closing frame is a copy of the last one placed at the track's end, index 10, so the last
    // pose holds for its full duration. It takes over the duration and the easing values, but not
    // the event, so "hit" occurs on just one frame.
    studio::FrameData* closing = track->getFrameData(2);
    EXPECT_EQ(10, closing->frameIndex);
    EXPECT_EQ(2.0f, closing->x);
    EXPECT_EQ(6, closing->duration);
    ASSERT_EQ(2, closing->easingParamCount);
    EXPECT_FLOAT_EQ(0.9f, closing->easingParams[1]);
    EXPECT_EQ("", closing->eventName) << "names stay the copy's own";
}

TEST_F(ArmatureJsonFormTest, fromVersion03FramesKeepTheirIndexesAndNoFrameIsAdded) {
    studio::MovementBoneData* track = decodeTrack("0.3", R"({"dr":4,"fi":3},{"dr":6,"fi":8})");
    ASSERT_NE(nullptr, track);
    ASSERT_EQ(2u, track->frameList.size());
    EXPECT_EQ(3, track->getFrameData(0)->frameIndex);
    EXPECT_EQ(8, track->getFrameData(1)->frameIndex);
    // From this version "dr" is ignored: the frames keep the default duration of 1 instead of 4
    // and 6, and the track's duration is not summed up.
    EXPECT_EQ(1, track->getFrameData(0)->duration);
    EXPECT_EQ(1, track->getFrameData(1)->duration);
    EXPECT_EQ(0.0f, track->duration);
}

TEST_F(ArmatureJsonFormTest, skewsAreUnwrappedBelowVersion10) {
    // The limit is exclusive: 0.9 is corrected and 1.0 is not. At 0.9 the step from 3.0 to -3.0 is
    // larger than pi, so the first frame moves down a turn to about -3.283, only 0.283 away from
    // its successor.
    const struct {
        const char* version;
        float first, second;
    } cases[] = {
        {"0.9", static_cast<float>(3.0 - 2 * M_PI), -3.0f},
        {"1.0", 3.0f, -3.0f},
        {"1.1", 3.0f, -3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        studio::MovementBoneData* track = decodeTrack(c.version, R"({"kX":3.0,"kY":3.0},{"kX":-3.0,"kY":-3.0})");
        ASSERT_NE(nullptr, track);
        EXPECT_NEAR(c.first, track->getFrameData(0)->skewX, 1e-6);
        EXPECT_NEAR(c.first, track->getFrameData(0)->skewY, 1e-6);
        // The last frame has no successor to be compared with, so its skew stays as written in all
        // cases.
        EXPECT_EQ(c.second, track->getFrameData(1)->skewX);
        // Clears the names of this round, so that a later round cannot pass on a track left over
        // from an earlier version.
        manager()->removeArmatureFileInfo("fx/hero.json");
    }
    EXPECT_NEAR(-3.283, static_cast<float>(3.0 - 2 * M_PI), 1e-3);

    // A run crossing pi becomes continuous: each frame is compared with its corrected successor.
    studio::MovementBoneData* run = decodeTrack("0.5", R"({"kX":-3.0},{"kX":3.0},{"kX":-3.0})");
    ASSERT_NE(nullptr, run);
    // The frames are corrected from the end backwards. The middle 3.0 first becomes about -3.283
    // against the last -3.0; the first frame is then only 0.283 away from it and stays. Going
    // forwards, it would have been compared with 3.0 and moved to about 3.283.
    EXPECT_EQ(-3.0f, run->getFrameData(0)->skewX) << "against the uncorrected 3.0 it would have moved";
    EXPECT_NEAR(3.0 - 2 * M_PI, run->getFrameData(1)->skewX, 1e-5);
}

TEST_F(ArmatureJsonFormTest, coloursAreReadFromVersion11Only) {
    // The presence of the "color" key decides hasColor, not its content: a null colour still sets
    // the flag, with all channels at 255. At 1.0 the key is ignored altogether.
    const struct {
        const char* version;
        const char* color;
        bool hasColor;
        int r, a;
    } cases[] = {
        {"1.0", R"(,"color":{"r":10,"a":20})", false, 255, 255},
        {"1.1", R"(,"color":{"r":10,"a":20})", true, 10, 20},
        {"1.1", "", false, 255, 255},
        {"1.1", R"(,"color":null)", true, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + c.color);
        studio::MovementBoneData* track = decodeTrack(c.version, std::string("{\"x\":1") + c.color + "}");
        ASSERT_NE(nullptr, track);
        studio::FrameData* frame = track->getFrameData(0);
        EXPECT_EQ(c.hasColor, frame->hasColor);
        EXPECT_EQ(c.r, frame->r);
        EXPECT_EQ(c.a, frame->a);
        // The colour objects here have no "g", and an absent channel reads as 255.
        EXPECT_EQ(255, frame->g);
        // Bones must follow the same version rule as frames, so the same colour text is decoded
        // once more inside a bone.
        studio::BoneData* bone = decodeBone(c.version, std::string(R"({"name":"body")") + c.color + "}");
        ASSERT_NE(nullptr, bone);
        EXPECT_EQ(c.hasColor, bone->hasColor);
        EXPECT_EQ(c.r, bone->r);
    }
}

TEST_F(ArmatureJsonFormTest, theAnimationsAreReadUnderTheLastArmaturesVersion) {
    decode(R"({"armature_data":[{"name":"old","version":0.2},{"name":"new","version":0.3}],)"
           R"("animation_data":[{"name":"new","mov_data":[{"name":"m","mov_bone_data":[{"name":"b","frame_data":[{"dr":5,"fi":2}]}]}]}]})");
    studio::MovementBoneData* track = manager()->getAnimationData("new")->getMovement("m")->getMovementBoneData("b");
    // Read under 0.2, the frame would start at 0 and get a closing copy, making two. One frame at
    // index 2 shows that the 0.3 of the second armature was in force.
    ASSERT_EQ(1u, track->frameList.size());
    EXPECT_EQ(2, track->getFrameData(0)->frameIndex);
    // Each armature still keeps the version it was read with.
    EXPECT_FLOAT_EQ(0.2f, manager()->getArmatureData("old")->dataVersion);

    // No armature at all: version 0, so durations time the frames.
    decode(R"({"animation_data":[{"name":"bare","mov_data":[{"name":"m","mov_bone_data":[{"name":"b","frame_data":[{"dr":5,"fi":2}]}]}]}]})");
    track = manager()->getAnimationData("bare")->getMovement("m")->getMovementBoneData("b");
    // Each decode call uses a new context, so the 0.3 from the call above does not carry over. The
    // frame runs from 0 for 5, and its closing copy lands at index 5.
    ASSERT_EQ(2u, track->frameList.size());
    EXPECT_EQ(5, track->getFrameData(1)->frameIndex);
}

TEST_F(ArmatureJsonFormTest, movementValuesAndTheScaleThatNeedsADuration) {
    decode(R"({"armature_data":[{"name":"hero","version":0.3}],"animation_data":[{"name":"hero","mov_data":[)"
           R"({"name":"run","sc":2,"dr":30,"lp":false,"to":4,"drTW":12,"twE":3,"mov_bone_data":[{"name":"b","dl":0.5}]},)"
           R"({"name":"walk","sc":2},{"name":"jump","sc":2,"dr":null}]}]})");
    studio::AnimationData* animation = manager()->getAnimationData("hero");
    ASSERT_NE(nullptr, animation);
    // "run" sets all its values, "walk" leaves "dr" out and "jump" gives it as null. The scale
    // "sc" is taken only if the "dr" key is there, so "walk" falls back to 1 although it asks for
    // 2.
    studio::MovementData* run = animation->getMovement("run");
    EXPECT_EQ(2.0f, run->scale);
    EXPECT_EQ(30, run->duration);
    EXPECT_FALSE(run->loop);
    EXPECT_EQ(4, run->durationTo);
    EXPECT_EQ(12, run->durationTween);
    EXPECT_EQ(3, run->tweenEasing);
    EXPECT_EQ(0.5f, run->getMovementBoneData("b")->delay);
    // The track gives no scale of its own and gets 1, not the movement's 2.
    EXPECT_EQ(1.0f, run->getMovementBoneData("b")->scale);
    EXPECT_EQ(1.0f, animation->getMovement("walk")->scale) << "no \"dr\"";
    EXPECT_TRUE(animation->getMovement("walk")->loop);
    EXPECT_EQ(2.0f, animation->getMovement("jump")->scale) << "\"dr\" present as null";
    // Names are listed in the order of the document.
    EXPECT_EQ((std::vector<std::string>{"run", "walk", "jump"}), animation->movementNames);
}

TEST_F(ArmatureJsonFormTest, frameValuesAndTheirDefaults) {
    studio::MovementBoneData* track = decodeTrack(
        "0.3", R"({"twE":2,"dI":-1,"bd_src":770,"bd_dst":1,"tweenFrame":false,"evt":"hit","twEP":[0.1,null,0.9],"z":3},)"
               R"({"twEP":[]})");
    ASSERT_NE(nullptr, track);
    studio::FrameData* set = track->getFrameData(0);
    EXPECT_EQ(2, set->tweenEasing);
    EXPECT_EQ(-1, set->displayIndex);
    EXPECT_EQ(770u, set->blendFunc.src);
    EXPECT_EQ(1u, set->blendFunc.dst);
    EXPECT_FALSE(set->tweenFrame);
    EXPECT_EQ("hit", set->eventName);
    EXPECT_EQ(3, set->zOrder);
    // The null in the middle counts as an element and reads as 0. Skipping it would shift 0.9 into
    // the second place.
    ASSERT_EQ(3, set->easingParamCount);
    EXPECT_FLOAT_EQ(0.1f, set->easingParams[0]);
    EXPECT_EQ(0.0f, set->easingParams[1]);
    EXPECT_FLOAT_EQ(0.9f, set->easingParams[2]);
    // A rotation count that the JSON does not give stays at 0, so no whole turns are added.
    EXPECT_EQ(0.0f, set->tweenRotate);

    studio::FrameData* plain = track->getFrameData(1);
    EXPECT_EQ(1u, plain->blendFunc.src);
    // 771 equals the 0x303 of a newly created frame, so leaving the key out gives the same
    // blending as not decoding at all.
    EXPECT_EQ(771u, plain->blendFunc.dst);
    EXPECT_TRUE(plain->tweenFrame);
    EXPECT_EQ("", plain->eventName);
    // An empty array is treated like a missing one: the count is 0 and no array is allocated, so
    // readers must check the count before they index.
    EXPECT_EQ(0, plain->easingParamCount);
    EXPECT_EQ(nullptr, plain->easingParams);
    EXPECT_EQ(1.0f, plain->scaleX);
}

TEST_F(ArmatureJsonFormTest, displaysByKind) {
    studio::BoneData* bone = decodeBone(
        "0.3", R"({"name":"body","parent":"root","display_data":[{"name":"arm.png"},{"name":"arm.png","skin_data":[{"x":1}]},)"
               R"({"name":"arm.png","skin_data":[null]},{"displayType":1,"name":"knight"},)"
               R"({"displayType":2,"plist":"fire.plist","name":"ignored"},{"displayType":5,"name":"ignored"}]})");
    ASSERT_NE(nullptr, bone);
    EXPECT_EQ("root", bone->parentName);
    // Even an unknown kind yields an entry, so display indexes keep matching the positions in the
    // JSON.
    ASSERT_EQ(6u, bone->displayDataList.size());

    auto* bare = dynamic_cast<studio::SpriteDisplayData*>(bone->getDisplayData(0));
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ("arm.png", bare->displayName);
    EXPECT_EQ(0.0f, bare->skinData.skewX) << "no skin: the defaults of a new transform";
    auto* skinned = dynamic_cast<studio::SpriteDisplayData*>(bone->getDisplayData(1));
    ASSERT_NE(nullptr, skinned);
    // The skew default differs between a skin that leaves the key out, where it is 1, and a sprite
    // with no skin at all, where it is 0.
    EXPECT_EQ(1.0f, skinned->skinData.skewX) << "a skin's skews default to 1";
    EXPECT_EQ(1.0f, skinned->skinData.skewY);
    EXPECT_EQ(1.0f, skinned->skinData.x);
    // A null first element counts as no skin, so the transform keeps the defaults of a new object.
    EXPECT_EQ(0.0f, dynamic_cast<studio::SpriteDisplayData*>(bone->getDisplayData(2))->skinData.skewX);

    EXPECT_NE(nullptr, dynamic_cast<studio::ArmatureDisplayData*>(bone->getDisplayData(3)));
    EXPECT_EQ("knight", bone->getDisplayData(3)->displayName);
    EXPECT_NE(nullptr, dynamic_cast<studio::ParticleDisplayData*>(bone->getDisplayData(4)));
    // A particle display takes its name from "plist", prefixed with the context's basePath "fx/";
    // the "name" key is not used.
    EXPECT_EQ("fx/fire.plist", bone->getDisplayData(4)->displayName);
    // Kind 5 is not known, so a sprite display is built. It keeps the number 5 and stays unnamed,
    // since "name" is not read for it.
    auto* other = dynamic_cast<studio::SpriteDisplayData*>(bone->getDisplayData(5));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(5, other->displayType);
    EXPECT_EQ("", other->displayName);
}

TEST_F(ArmatureJsonFormTest, texturesWithPivotsAndReversedContours) {
    decode(R"({"texture_data":[{"name":"arm.png","width":30,"height":12,"pX":0.5,)"
           R"("contour_data":[{"vertex":[{"x":1,"y":1},{"x":2,"y":2},{"x":3}]}]},{"name":"leg.png"}]})");
    studio::TextureData* arm = manager()->getTextureData("arm.png");
    ASSERT_NE(nullptr, arm);
    EXPECT_EQ(30.0f, arm->width);
    EXPECT_EQ(12.0f, arm->height);
    EXPECT_EQ(0.5f, arm->pivotX);
    // "pY" is left out here, which gives 0 even though "pX" is set; each pivot is read for itself.
    EXPECT_EQ(0.0f, arm->pivotY);
    ASSERT_NE(nullptr, arm->getContourData(0));
    const std::vector<ge::Vec2>& vertices = arm->getContourData(0)->vertexList;
    ASSERT_EQ(3u, vertices.size());
    // The JSON lists the points as 1, 2, 3 and they are stored as 3, 2, 1. The third point has no
    // "y", which reads as 0.
    EXPECT_EQ(ge::Vec2(3, 0), vertices[0]);
    EXPECT_EQ(ge::Vec2(2, 2), vertices[1]);
    EXPECT_EQ(ge::Vec2(1, 1), vertices[2]);
    studio::TextureData* leg = manager()->getTextureData("leg.png");
    ASSERT_NE(nullptr, leg);
    EXPECT_EQ(0.0f, leg->pivotX) << "absent pivots are 0, not the 0.5 of a new texture";
}

TEST_F(ArmatureJsonFormTest, aLaterBoneOrTrackOfTheSameNameReplacesTheEarlier) {
    decode(R"({"armature_data":[{"name":"hero","bone_data":[{"name":"arm","x":1},{"name":"arm","x":2}]}],)"
           R"("animation_data":[{"name":"hero","mov_data":[{"name":"m","mov_bone_data":[{"name":"arm","dl":1},{"name":"arm","dl":2}]}]}]})");
    // Both bones are named "arm" and the map has one place per name, so the one read last, with x
    // = 2, remains. Tracks behave alike, as the delay of 2 shows.
    EXPECT_EQ(2.0f, manager()->getArmatureData("hero")->getBoneData("arm")->x);
    EXPECT_EQ(1u, manager()->getArmatureData("hero")->boneDataMap.size());
    EXPECT_EQ(2.0f, manager()->getAnimationData("hero")->getMovement("m")->getMovementBoneData("arm")->delay);
}

TEST_F(ArmatureJsonFormTest, anAsynchronousDecodeKeepsItsObjectsAndSheetsInTheContext) {
    Context context;
    context.fileName = "anim/hero.json";
    context.basePath = "anim/";
    // A request in the context turns the call into an asynchronous decode. The auto-load setting
    // is read from the request, so the sheets are queued without asking the manager.
    context.request = std::make_unique<studio::DataReaderHelper::AsyncRequest>();
    context.request->autoLoadSpriteFile = true;
    studio::DataReaderHelper::getInstance()->addDataFromJsonCache(
        R"({"armature_data":[{"name":"hero"}],"animation_data":[{"name":"hero"}],"texture_data":[{"name":"a.png"}],)"
        R"("config_file_path":["Hero0.plist","sheets/Hero0.png","plain",null,"after.plist"]})",
        &context);
    EXPECT_TRUE(manager()->getArmatureDatas().empty()) << "stored only by the main thread's hand-back";
    ASSERT_EQ(3u, context.decoded.size());
    // The objects are kept in the order armature, animation, texture, each with its kind, so the
    // hand-back can store them in the right place.
    EXPECT_EQ(Context::Kind::Armature, context.decoded[0].first);
    EXPECT_EQ(Context::Kind::Animation, context.decoded[1].first);
    EXPECT_EQ(Context::Kind::Texture, context.decoded[2].first);
    EXPECT_NE(nullptr, context.findArmatureData("hero"));
    // "a.png" was decoded, but as a texture. The search compares the kind as well as the name.
    EXPECT_EQ(nullptr, context.findArmatureData("a.png"));
    // Each entry loses its extension and keeps its folder; "plain" has none to lose. "after.plist"
    // comes after the null and is never queued.
    EXPECT_EQ((std::deque<std::string>{"Hero0", "sheets/Hero0", "plain"}), context.spriteSheetQueue)
        << "a null element ends the list";

    Context off;
    // A new request has auto-loading off, so the listed sheet is not queued.
    off.request = std::make_unique<studio::DataReaderHelper::AsyncRequest>();
    studio::DataReaderHelper::getInstance()->addDataFromJsonCache(R"({"config_file_path":["Hero0.plist"]})", &off);
    EXPECT_TRUE(off.spriteSheetQueue.empty()) << "auto-loading off";
}

} // namespace armature_json_form_test
