// The armature XML form: y and skews turned into the engine's conventions, frames timed from
// their durations and made relative to the parent's, the "ge_" attributes from version 2.0,
// colours, blends, pivots and contours, and documents missing what the decoder needs.
#include <gtest/gtest.h>

#include <cmath>

#include "ArmatureTestFixture.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/BoneTransformMath.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace armature_xml_form_test {

using armature_test::ArmatureTest;
using Context = studio::DataReaderHelper::DecodeContext;

// A document of the given version: armature hero with bones root and body (child of root),
// and an animation hero whose movement walk holds the given tracks.
std::string heroXml(const std::string& version, const std::string& tracks, const std::string& atlas = "") {
    // The version, tracks and atlas are pasted in as they are, so callers pass well-formed
    // elements. The fixed attributes of the movement and the three displays of body are values
    // that tests below check: changing dr, to, drTW, lp or twE here breaks the timing test, and
    // changing a d element breaks the display test.
    return R"(<?xml version="1.0"?><skeleton version=")" + version + R"(">)"
           R"(<armatures><armature name="hero"><b name="root"/><b name="body" parent="root" z="2">)"
           R"(<d name="arm.png"/><d name="knight" isArmature="1"/><d name="x" isArmature="0"/></b></armature></armatures>)"
           R"(<animations><animation name="hero"><mov name="walk" dr="12" to="3" drTW="20" lp="0" twE="2">)" +
           tracks + R"(</mov></animation></animations><TextureAtlas>)" + atlas + "</TextureAtlas></skeleton>";
}

// Each test decodes a document through the helper and then reads the result back from the manager,
// which the helper fills. The pointers handed out belong to stored data, so a test that destroys
// the manager fetches them again before going on.
class ArmatureXmlFormTest : public ArmatureTest {
protected:
    // Decodes on the calling thread, so the result can be looked up as soon as this returns. The
    // context lives only for this call; its base path is the folder part of its file name.
    void decode(const std::string& content) {
        Context context;
        context.fileName = "anim/hero.xml";
        context.basePath = "anim/";
        helper()->addDataFromXmlCache(content, &context);
    }

    // Gives null when the animation was not stored, so a test can stop at an ASSERT instead of
    // reading through a null pointer.
    studio::MovementData* walk() {
        studio::AnimationData* animation = manager()->getAnimationData("hero");
        return animation ? animation->getMovement("walk") : nullptr;
    }

    // The decode has to come before the lookup, because walk() reads what the manager holds at
    // that moment. The result is null when the movement is missing.
    studio::MovementBoneData* track(const std::string& version, const std::string& tracks, const char* bone = "body") {
        decode(heroXml(version, tracks));
        return walk() ? walk()->getMovementBoneData(bone) : nullptr;
    }

    // The lookup is by the fixed name arm, so the sub-texture passed in must carry that name.
    studio::TextureData* texture(const std::string& version, const std::string& subTexture) {
        decode(heroXml(version, "", subTexture));
        return manager()->getTextureData("arm");
    }
};

TEST_F(ArmatureXmlFormTest, positionsAndSkewsTurnIntoEngineConventionsByVersion) {
    // Both the plain and the ge_ attributes are present, so the expected 10 and -20 show which
    // pair was read. A kX of 90 degrees becomes 1.5708 radians, and kY gets the opposite sign, as
    // y does.
    studio::MovementBoneData* old = track("1.5", R"(<b name="body"><f x="10" y="20" kX="90" kY="90" ge_x="99" ge_y="99"/></b>)");
    ASSERT_NE(nullptr, old);
    studio::FrameData* frame = old->getFrameData(0);
    EXPECT_EQ(10.0f, frame->x) << "ge_x is ignored before 2.0";
    EXPECT_EQ(-20.0f, frame->y);
    EXPECT_NEAR(1.5708f, frame->skewX, 1e-4f);
    EXPECT_NEAR(-1.5708f, frame->skewY, 1e-4f);

    // The second document uses the same names, so the first one's data goes first; old and frame
    // are not read after this.
    studio::ArmatureDataManager::destroyInstance();
    // From 2.0 the ge_ pair wins over x and y, and its y is flipped too: 8 becomes -8.
    studio::MovementBoneData* current = track("2.0", R"(<b name="body"><f x="10" y="20" ge_x="7" ge_y="8"/></b>)");
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(7.0f, current->getFrameData(0)->x);
    EXPECT_EQ(-8.0f, current->getFrameData(0)->y);
}

TEST_F(ArmatureXmlFormTest, framesAreTimedFromTheirDurationsAndClosedByACopyOfTheLast) {
    studio::MovementBoneData* body =
        track("1.5", R"(<b name="body" sc="2" dl="3"><f dr="5"/><f dr="3"/><f dr="4" x="6" evt="hit" mov="run" sd="s" sdE="e"/></b>)");
    ASSERT_NE(nullptr, body);
    // Three f elements give four frames, the last being the closing copy. This is an ASSERT
    // because index 3 is read below.
    ASSERT_EQ(4u, body->frameList.size());
    // Each frame starts where the durations before it end: 0, then 0 + 5 = 5, then 5 + 3 = 8. The
    // track ends at 8 + 4 = 12.
    EXPECT_EQ(0, body->getFrameData(0)->frameIndex);
    EXPECT_EQ(5, body->getFrameData(1)->frameIndex);
    EXPECT_EQ(8, body->getFrameData(2)->frameIndex);
    EXPECT_EQ(12.0f, body->duration);
    // The closing frame keeps the last frame's x of 6 and its duration of 4; its index moves to
    // the track's end at 12.
    studio::FrameData* closing = body->getFrameData(3);
    EXPECT_EQ(12, closing->frameIndex);
    EXPECT_EQ(6.0f, closing->x);
    EXPECT_EQ(4, closing->duration);
    EXPECT_EQ("hit", body->getFrameData(2)->eventName);
    EXPECT_EQ("run", body->getFrameData(2)->movementName);
    EXPECT_EQ("s", body->getFrameData(2)->soundName);
    EXPECT_EQ("e", body->getFrameData(2)->soundEffectName);
    EXPECT_EQ(2.0f, body->scale);
    // A dl of 3 is stored one lower, as 2. The table in attributeValuesFollowTheFormsRules has the
    // other cases.
    EXPECT_EQ(2.0f, body->delay);

    studio::MovementData* movement = walk();
    // These values come from the mov element in heroXml. A twE of 2 is stored as easing 3, the
    // same mapping that frames use.
    EXPECT_EQ(12, movement->duration);
    EXPECT_EQ(3, movement->durationTo);
    EXPECT_EQ(20, movement->durationTween);
    EXPECT_FALSE(movement->loop);
    EXPECT_EQ(3, movement->tweenEasing);
    // This decodes hero again without destroying the manager, and the lookup must find the new
    // track: the earlier one had 5 at index 1. The single frame starts at 0 and its closing copy
    // at 1. Nothing reads body or movement after this.
    EXPECT_EQ(1, track("1.5", R"(<b name="body"><f/></b>)")->getFrameData(1)->frameIndex)
        << "an absent dr lasts one frame";
}

TEST_F(ArmatureXmlFormTest, attributeValuesFollowTheFormsRules) {
    // Skews: the earlier of two neighbours more than half a turn apart moves the short way.
    studio::MovementBoneData* body = track("1.5", R"(<b name="body"><f kX="170" kY="-170"/><f kX="-170" kY="170"/></b>)");
    ASSERT_NE(nullptr, body);
    // 170 and -170 degrees are 340 apart, so the earlier frame is moved by a full turn: 170 - 360
    // = -190 degrees, or -3.316 radians. The later frame keeps -170 degrees, or -2.967.
    EXPECT_NEAR(-3.316f, body->getFrameData(0)->skewX, 1e-3f);
    EXPECT_NEAR(-2.967f, body->getFrameData(1)->skewX, 1e-3f);
    // The kY of -170 is first flipped to 170 and its neighbour to -170, which is the same pair as
    // for x. Unwrapping before the flip would give the other sign.
    EXPECT_NEAR(-3.316f, body->getFrameData(0)->skewY, 1e-3f) << "y skews flip sign, then unwrap alike";

    // A non-zero dl is stored less one, so 0.5 becomes -0.5, while 0 stays 0. For twE, 2 becomes
    // 3, 10 stays, and text that is no number gives 0. A missing bd gives the same blend pair as
    // bd 1.
    const struct {
        const char* attributes;
        float delay;
        int easing;
        uint32_t src, dst;
    } cases[] = {
        {R"(dl="3" twE="NaN" bd="8")", 2.0f, 0, 0x302u, 1u},  {R"(dl="0.5" twE="2" bd="3")", -0.5f, 3, 0x306u, 0x303u},
        {R"(dl="0" twE="10" bd="5")", 0.0f, 10, 1u, 0x301u},  {R"(twE="fast" bd="1")", 0.0f, 0, 1u, 0x303u},
        {"", 0.0f, 0, 1u, 0x303u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        studio::ArmatureDataManager::destroyInstance();
        const std::string attributes = c.attributes;
        // The same attribute text goes on the track and on its frame: the delay is checked on the
        // track, the easing and blend on the frame.
        studio::MovementBoneData* t = track("1.5", "<b name=\"body\" " + attributes + "><f " + attributes + "/></b>");
        ASSERT_NE(nullptr, t);
        EXPECT_FLOAT_EQ(c.delay, t->delay);
        studio::FrameData* frame = t->getFrameData(0);
        EXPECT_EQ(c.easing, frame->tweenEasing);
        EXPECT_EQ(c.src, frame->blendFunc.src);
        EXPECT_EQ(c.dst, frame->blendFunc.dst);
    }
}

TEST_F(ArmatureXmlFormTest, aColourTransformAddsScaledMultipliersToOffsets) {
    // The first frame has no colorTransform, so it must stay without a colour although the next
    // one has one.
    studio::MovementBoneData* body = track("1.5", R"(<b name="body"><f/><f><colorTransform a="100" aM="0" r="0" rM="50" g="0" gM="0"/></f></b>)");
    ASSERT_NE(nullptr, body);
    EXPECT_FALSE(body->getFrameData(0)->hasColor);
    studio::FrameData* frame = body->getFrameData(1);
    EXPECT_TRUE(frame->hasColor);
    EXPECT_EQ(100, frame->a);
    // The offset of 0 plus 50 percent of 255 is 127.5, and the fraction is dropped. Alpha goes the
    // other way: an offset of 100 with a multiplier of 0 stays 100.
    EXPECT_EQ(127, frame->r);
    EXPECT_EQ(0, frame->g);
    EXPECT_EQ(100, frame->b) << "an absent blue offset counts as 100";
}

TEST_F(ArmatureXmlFormTest, bonesDisplaysAndArmaturesComeFromTheirElements) {
    decode(heroXml("1.5", ""));
    studio::ArmatureData* armature = manager()->getArmatureData("hero");
    ASSERT_NE(nullptr, armature);
    EXPECT_FLOAT_EQ(0.1f, armature->dataVersion) << "the XML form carries no data version";
    studio::BoneData* body = armature->getBoneData("body");
    ASSERT_NE(nullptr, body);
    EXPECT_EQ("root", body->parentName);
    EXPECT_EQ(2, body->zOrder);
    // Displays keep the order of their d elements, which is what the indexes below rely on.
    ASSERT_EQ(3u, body->displayDataList.size());
    // A d without isArmature is a sprite, as is one with 0; here only the value 1 makes an
    // armature display. The sprite's name keeps its .png ending.
    EXPECT_EQ(studio::DisplayType::Sprite, body->getDisplayData(0)->displayType);
    EXPECT_EQ("arm.png", body->getDisplayData(0)->displayName);
    EXPECT_NE(nullptr, dynamic_cast<studio::ArmatureDisplayData*>(body->getDisplayData(1)));
    EXPECT_EQ("knight", body->getDisplayData(1)->displayName);
    EXPECT_NE(nullptr, dynamic_cast<studio::SpriteDisplayData*>(body->getDisplayData(2)));
}

TEST_F(ArmatureXmlFormTest, aBonesFramesBecomeRelativeToTheParentFrameThatSpansThem) {
    // The parent moves to x 100 for frames 0-3 and to x 40 with a quarter turn from frame 4.
    studio::MovementBoneData* body = track("1.5",
                                           R"(<b name="body"><f dr="2" x="110"/><f dr="2" x="120"/><f dr="1" x="40" y="-10"/></b>)"
                                           R"(<b name="root"><f dr="4" x="100"/><f dr="4" x="40" kX="90" kY="90"/></b>)");
    ASSERT_NE(nullptr, body);
    // Body's frames start at 0, 2 and 4. The first two lie in the parent's first frame, so they
    // become 110 - 100 = 10 and 120 - 100 = 20. Body's track stands before root's in the document,
    // so the result must not depend on the order of the tracks.
    EXPECT_NEAR(10.0f, body->getFrameData(0)->x, 1e-4f);
    EXPECT_NEAR(20.0f, body->getFrameData(1)->x, 1e-4f);

    // The third frame is worked out with the engine's own function, on values already in engine
    // conventions: y -10 becomes 10, and the parent's kY of 90 becomes a negative skew. This
    // checks which parent frame is used and that the conversion comes first, not the transform
    // maths itself.
    studio::BaseData expected;
    expected.x = 40.0f;
    expected.y = 10.0f;
    studio::BaseData parent;
    parent.x = 40.0f;
    parent.skewX = 90 * 0.017453292f;
    parent.skewY = 90 * -0.017453292f;
    // The first argument is changed in place, so expected holds the relative values from here on.
    studio::BoneTransformMath::relativeToParent(expected, parent);
    studio::FrameData* third = body->getFrameData(2);
    EXPECT_NEAR(expected.x, third->x, 1e-4f);
    EXPECT_NEAR(expected.y, third->y, 1e-4f);
    EXPECT_NEAR(expected.skewX, third->skewX, 1e-4f);

    studio::ArmatureDataManager::destroyInstance();
    EXPECT_EQ(110.0f, track("1.5", R"(<b name="body"><f x="110"/></b>)")->getFrameData(0)->x)
        << "a parent without a track leaves the frames as read";
}

TEST_F(ArmatureXmlFormTest, aSubTexturesPivotIsAFractionOfItsSize) {
    // The x pivot is pX / width; the y pivot is measured from the other edge, (height - pY) /
    // height. In the third case that is 10 / 100 = 0.1 and (60 - 15) / 60 = 0.75. Each axis falls
    // back to 0.5 by itself when its size is missing, as the last case shows with a width alone.
    const struct {
        const char* version;
        const char* attributes;
        float pivotX, pivotY;
    } cases[] = {
        {"1.5", R"(pX="50" pY="30" width="100" height="60")", 0.5f, 0.5f},
        {"1.5", R"(pX="25" pY="0" width="100" height="60" ge_pX="0")", 0.25f, 1.0f},
        {"2.0", R"(pX="50" pY="30" ge_pX="10" ge_pY="15" width="100" height="60")", 0.1f, 0.75f},
        {"1.5", R"(pX="50" pY="30")", 0.5f, 0.5f},  // no size: the centre, not a division by zero
        {"1.5", R"(pX="20" pY="30" width="100")", 0.2f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        studio::ArmatureDataManager::destroyInstance();
        studio::TextureData* arm =
            texture(c.version, std::string(R"(<SubTexture name="arm" )") + c.attributes + R"(><con><con_vt x="3" y="4"/><con_vt/></con></SubTexture>)");
        ASSERT_NE(nullptr, arm);
        EXPECT_FLOAT_EQ(c.pivotX, arm->pivotX);
        EXPECT_FLOAT_EQ(c.pivotY, arm->pivotY);
        EXPECT_EQ(0.0f, arm->width) << "the size only places the pivot";
        ASSERT_EQ(1u, arm->contourDataList.size());
        const std::vector<ge::Vec2>& vertices = arm->getContourData(0)->vertexList;
        ASSERT_EQ(2u, vertices.size());
        // Contour points flip y like positions do, and a con_vt without attributes becomes the
        // origin.
        EXPECT_EQ(ge::Vec2(3.0f, -4.0f), vertices[0]);
        EXPECT_EQ(ge::Vec2(0.0f, 0.0f), vertices[1]);
    }
}

TEST_F(ArmatureXmlFormTest, whatADocumentLacksStoresNothingForThatPart) {
    // In the fourth case the animation is dropped for want of its armature, but the texture beside
    // it is still stored. In the last case each nameless element is skipped while its named
    // siblings are kept.
    const struct {
        const char* label;
        std::string xml;
        bool armature, animation, texture;
    } cases[] = {
        {"not XML", "<skeleton", false, false, false},
        {"no root", "", false, false, false},
        {"no sections", "<skeleton/>", false, false, false},
        {"an animation without its armature",
         R"(<s><animations><animation name="hero"><mov name="walk"/></animation></animations>)"
         R"(<TextureAtlas><SubTexture name="arm"/></TextureAtlas></s>)",
         false, false, true},
        {"nameless armature, movement and texture",
         R"(<s><armatures><armature><b name="x"/></armature><armature name="hero"><b/><b name="body"/></armature></armatures>)"
         R"(<animations><animation name="hero"><mov/><mov name="walk"><b/><b name="ghost"><f/></b><b name="body"><f/></b></mov></animation>)"
         R"(<animation><mov name="walk"/></animation></animations><TextureAtlas><SubTexture/></TextureAtlas></s>)",
         true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        studio::ArmatureDataManager::destroyInstance();
        decode(c.xml);
        EXPECT_EQ(c.armature ? 1u : 0u, manager()->getArmatureDatas().size());
        EXPECT_EQ(c.animation ? 1u : 0u, manager()->getAnimationDatas().size());
        EXPECT_EQ(c.texture ? 1u : 0u, manager()->getTextureDatas().size());
    }
    // The manager still holds the last case's document, so the checks from here on depend on that
    // case staying last in the table.
    studio::ArmatureData* hero = manager()->getArmatureData("hero");
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(1u, hero->boneDataMap.size()) << "a nameless bone is left out";
    studio::AnimationData* animation = manager()->getAnimationData("hero");
    ASSERT_NE(nullptr, animation);
    EXPECT_EQ(std::vector<std::string>{"walk"}, animation->movementNames);
    studio::MovementData* movement = animation->getMovement("walk");
    EXPECT_EQ(1u, movement->movementBoneDataMap.size()) << "only the track of a known bone";
    EXPECT_NE(nullptr, movement->getMovementBoneData("body"));
}

TEST_F(ArmatureXmlFormTest, aTrackRepeatedInOneMovementKeepsTheFirst) {
    studio::MovementBoneData* body = track("1.5", R"(<b name="body"><f x="1"/></b><b name="body"><f x="2"/><f/></b>)");
    ASSERT_NE(nullptr, body);
    // The first track's single frame and its closing copy make two. The second track would have
    // given three, and a merge of both more still.
    EXPECT_EQ(2u, body->frameList.size());
    EXPECT_EQ(1.0f, body->getFrameData(0)->x);
}

TEST_F(ArmatureXmlFormTest, filesLoadOnTheCallersThreadAndOnTheLoadingThread) {
    const std::string tracks = R"(<b name="body"><f dr="5"/></b>)";
    manager()->addArmatureFileInfo(put("sync.xml", heroXml("1.5", tracks, R"(<SubTexture name="arm"/>)")));
    // The call on this thread has stored everything by the time it returns, so no frames are
    // stepped.
    ASSERT_NE(nullptr, walk());
    EXPECT_NE(nullptr, manager()->getTextureData("arm"));

    // On the loading thread the animation finds its armature among the file's own objects,
    // which wait for the hand-back.
    studio::ArmatureDataManager::destroyInstance();
    manager()->addArmatureFileInfoAsync(put("async.xml", heroXml("1.5", tracks)), newProbe(), armature_test::kOnProgress);
    ASSERT_TRUE(waitDecoded(1));
    // Decoding alone stores nothing in the manager. The first tick only starts the hand-back
    // timer; the second hands the file over and reports progress once.
    frames(2);
    ASSERT_EQ(1u, probe->values.size());
    ASSERT_NE(nullptr, walk());
    EXPECT_EQ(2u, walk()->getMovementBoneData("body")->frameList.size());

    // A path of no known extension: nothing on the caller's thread, XML on the loading thread.
    studio::ArmatureDataManager::destroyInstance();
    const std::string text = put("hero.txt", heroXml("1.5", tracks));
    manager()->addArmatureFileInfo(text);
    EXPECT_EQ(nullptr, manager()->getArmatureData("hero"));
    // The same path is loaded twice in this part, so the helper's entry for it is removed between
    // the two calls.
    helper()->removeConfigFile(text);
    // newProbe returns the probe used above, which still holds the earlier progress value. That is
    // why the check below looks at the manager and not at the probe's count.
    manager()->addArmatureFileInfoAsync(text, newProbe(), armature_test::kOnProgress);
    ASSERT_TRUE(waitDecoded(1));
    frames(2);
    EXPECT_NE(nullptr, manager()->getArmatureData("hero"));
}

} // namespace armature_xml_form_test
