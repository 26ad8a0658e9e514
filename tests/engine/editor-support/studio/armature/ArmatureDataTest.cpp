// The armature data model: defaults, differences between key frames, colour narrowing, the
// deep frame copy, containers by name and by index.
#include <gtest/gtest.h>

#include <cmath>

#include "base/AutoreleasePool.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace armature_data_test {

// Exercises the plain data objects of the armature model directly, without the manager or the
// decoder. Objects from create() belong to the autorelease pool, which TearDown clears, so the
// tests never release them. Where a test needs an exact reference count or must destroy an object
// midway, it uses new and releases by hand. Many tests first set fields to unusual values, so that
// a field an operation leaves alone can be told from one it resets.
class ArmatureDataTest : public ::testing::Test {
protected:
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(ArmatureDataTest, newObjectsCarryTheirDefaults) {
    studio::BaseData* base = studio::BaseData::create();
    EXPECT_EQ(0.0f, base->x);
    EXPECT_EQ(0.0f, base->skewX);
    EXPECT_EQ(1.0f, base->scaleX);
    EXPECT_EQ(1.0f, base->scaleY);
    // Channels start at full value while hasColor is false, so 255 by itself does not mean that a
    // colour was set.
    EXPECT_EQ(255, base->a);
    EXPECT_EQ(255, base->r);
    EXPECT_EQ(255, base->g);
    EXPECT_EQ(255, base->b);
    EXPECT_FALSE(base->hasColor);

    studio::FrameData* frame = studio::FrameData::create();
    EXPECT_EQ(1, frame->duration);
    EXPECT_TRUE(frame->tweenFrame);
    EXPECT_EQ(1u, frame->blendFunc.src);
    // 0x303 is 771 in decimal, the same destination factor a decoded frame gets when its JSON
    // gives none.
    EXPECT_EQ(0x303u, frame->blendFunc.dst);
    EXPECT_EQ(0, frame->easingParamCount);
    EXPECT_EQ(nullptr, frame->easingParams);

    EXPECT_TRUE(studio::MovementData::create()->loop);
    EXPECT_EQ(1.0f, studio::MovementData::create()->scale);
    EXPECT_EQ(1.0f, studio::MovementBoneData::create()->scale);
    studio::TextureData* texture = studio::TextureData::create();
    EXPECT_EQ(0.5f, texture->pivotX);
    EXPECT_EQ(0.5f, texture->pivotY);
    EXPECT_FLOAT_EQ(0.1f, studio::ArmatureData::create()->dataVersion);

    // The base class has a type number of its own, 3, and each subclass sets a different one, so
    // the number can tell the kinds apart without a cast.
    EXPECT_EQ(3, studio::DisplayData::create()->displayType);
    EXPECT_EQ(0, studio::SpriteDisplayData::create()->displayType);
    EXPECT_EQ(1, studio::ArmatureDisplayData::create()->displayType);
    EXPECT_EQ(2, studio::ParticleDisplayData::create()->displayType);
}

TEST_F(ArmatureDataTest, subtractBringsSkewsIntoRangeOnlyWithTheLimit) {
    studio::BaseData* from = studio::BaseData::create();
    studio::BaseData* to = studio::BaseData::create();
    to->skewX = 3.5f;
    to->skewY = -3.5f;
    to->x = 7.0f;
    to->scaleX = 3.0f;
    studio::BaseData* diff = studio::BaseData::create();
    // Set before the call to show that subtract writes the transform differences but leaves these
    // two fields of the result as they were.
    diff->zOrder = 4;
    diff->tweenRotate = 2.0f;

    diff->subtract(from, to, true);
    // The result is target minus start. 3.5 is above pi, so a full turn is taken off, giving about
    // -2.783; -3.5 is below -pi and gains a turn, giving about 2.783. The rotation then goes the
    // short way round.
    EXPECT_FLOAT_EQ(3.5f - 6.2831855f, diff->skewX);
    EXPECT_NEAR(-2.783f, diff->skewX, 1e-3);
    EXPECT_FLOAT_EQ(-3.5f + 6.2831855f, diff->skewY);
    EXPECT_EQ(7.0f, diff->x);
    // Both scales start at 1, so a target of 3 gives 3 - 1 = 2.
    EXPECT_EQ(2.0f, diff->scaleX) << "scales are differences too";
    EXPECT_EQ(4, diff->zOrder) << "kept";
    EXPECT_EQ(2.0f, diff->tweenRotate) << "kept";

    // Without the limit the raw differences stay. Reusing the same object also shows that subtract
    // overwrites the earlier result and does not add to it.
    diff->subtract(from, to, false);
    EXPECT_EQ(3.5f, diff->skewX);
    EXPECT_EQ(-3.5f, diff->skewY);
}

TEST_F(ArmatureDataTest, subtractAddsTheWholeTurnsOfTheTargetAfterTheRangeStep) {
    studio::BaseData* from = studio::BaseData::create();
    studio::BaseData* to = studio::BaseData::create();
    to->skewX = 3.5f;
    to->skewY = 0.5f;
    // One whole turn is asked for on the target; it is added to skewX and taken from skewY, as the
    // two expectations show.
    to->tweenRotate = 1.0f;
    studio::BaseData* diff = studio::BaseData::create();
    diff->subtract(from, to, true);
    EXPECT_NEAR(3.5 - 6.2831855 + 2 * M_PI, diff->skewX, 1e-5);
    // skewY shows why the order matters. 0.5 is already in range and becomes about -5.783 once the
    // turn is taken off. If the range step came last, it would add the turn back and leave 0.5,
    // losing the requested spin.
    EXPECT_NEAR(0.5 - 2 * M_PI, diff->skewY, 1e-5);
}

TEST_F(ArmatureDataTest, subtractGivesColourDifferencesOnlyWhenSomeSideHasColour) {
    studio::BaseData* from = studio::BaseData::create();
    studio::BaseData* to = studio::BaseData::create();
    studio::BaseData* diff = studio::BaseData::create();
    diff->subtract(from, to, false);
    EXPECT_FALSE(diff->hasColor);
    // The channels of the result held 255 as a new object and come out as 0, so a pair without
    // colour adds no colour change.
    EXPECT_EQ(0, diff->a);
    EXPECT_EQ(0, diff->r);

    to->hasColor = true;
    to->r = 100;
    to->a = 55;
    diff->subtract(from, to, false);
    EXPECT_TRUE(diff->hasColor);
    // 100 - 255 = -155 and 55 - 255 = -200. Differences can be negative, so the channels must be
    // signed integers and not bytes.
    EXPECT_EQ(-155, diff->r);
    EXPECT_EQ(-200, diff->a);
    EXPECT_EQ(0, diff->g);

    // The difference's own flag counts: reused for a pair without colour it keeps colour on.
    to->hasColor = false;
    diff->subtract(from, to, false);
    EXPECT_TRUE(diff->hasColor);
}

TEST_F(ArmatureDataTest, getColorNarrowsEachChannelToItsLowByte) {
    studio::BaseData* base = studio::BaseData::create();
    base->r = 300;
    base->g = 10;
    base->b = -1;
    const ge::Color4B color = base->getColor();
    // 300 keeps its low byte, 300 - 256 = 44, and -1 becomes 255. Values are wrapped, not clamped
    // to the range 0 to 255.
    EXPECT_EQ(44, color.r);
    EXPECT_EQ(10, color.g);
    EXPECT_EQ(255, color.b);
    EXPECT_EQ(255, color.a);

    base->hasColor = false;
    // The flag has to be set separately by a caller who wants the colour to count.
    base->setColor(ge::Color4B(1, 2, 3, 4));
    EXPECT_EQ(1, base->r);
    EXPECT_EQ(4, base->a);
    EXPECT_FALSE(base->hasColor) << "setColor leaves the flag";
}

TEST_F(ArmatureDataTest, frameCopyIsDeepAndKeepsTheCopysIndexAndNames) {
    auto* source = new studio::FrameData();
    source->x = 5.0f;
    source->hasColor = true;
    source->r = 9;
    source->duration = 6;
    source->displayIndex = -1;
    source->tweenEasing = 3;
    source->tweenFrame = false;
    source->blendFunc = {0x302u, 1u};
    source->frameIndex = 40;
    source->eventName = "hit";
    source->soundName = "boom";
    source->easingParamCount = 3;
    source->easingParams.reset(new float[3]{0.1f, 0.2f, 0.3f});

    auto* copy = new studio::FrameData();
    // The copy starts with its own index and movement name, which must survive, and with a
    // one-element easing array, which must give way to the three-element one of the source.
    copy->frameIndex = 7;
    copy->movementName = "walk";
    copy->easingParamCount = 1;
    copy->easingParams.reset(new float[1]{9.0f});
    copy->copy(source);
    EXPECT_EQ(5.0f, copy->x);
    EXPECT_TRUE(copy->hasColor);
    EXPECT_EQ(9, copy->r);
    EXPECT_EQ(6, copy->duration);
    EXPECT_EQ(-1, copy->displayIndex);
    EXPECT_EQ(3, copy->tweenEasing);
    EXPECT_FALSE(copy->tweenFrame);
    EXPECT_EQ(0x302u, copy->blendFunc.src);
    EXPECT_EQ(7, copy->frameIndex);
    EXPECT_EQ("walk", copy->movementName);
    // The source has "hit" and "boom", but event and sound names are not carried over, so a copied
    // frame does not repeat them.
    EXPECT_EQ("", copy->eventName);
    EXPECT_EQ("", copy->soundName);
    ASSERT_EQ(3, copy->easingParamCount);
    // The arrays must be separate. The source is destroyed by the release that follows, so a
    // shared array would be gone when the values are read.
    ASSERT_NE(source->easingParams.get(), copy->easingParams.get());
    source->release();  // the copy's parameters are its own
    EXPECT_FLOAT_EQ(0.1f, copy->easingParams[0]);
    EXPECT_FLOAT_EQ(0.3f, copy->easingParams[2]);

    // A plain transform source copies only the transform part.
    studio::BaseData plain;
    plain.y = 2.0f;
    copy->copy(&plain);
    EXPECT_EQ(2.0f, copy->y);
    // The frame fields keep what the earlier copy gave them, because a BaseData source has none to
    // offer.
    EXPECT_EQ(6, copy->duration);
    EXPECT_EQ(3, copy->easingParamCount);
    copy->release();
}

TEST_F(ArmatureDataTest, spriteDisplayCopiesTheSkinOnlyFromASpriteDisplay) {
    studio::SpriteDisplayData* sprite = studio::SpriteDisplayData::create();
    sprite->skinData.skewX = 0.5f;
    studio::ArmatureDisplayData* nested = studio::ArmatureDisplayData::create();
    nested->displayName = "knight";
    // The source has no skin, so the name and the type number are taken over while the skin stays.
    // The object is still a SpriteDisplayData although its displayType now reads 1, so after such
    // a copy the number no longer matches the class.
    sprite->copy(nested);
    EXPECT_EQ("knight", sprite->displayName);
    EXPECT_EQ(1, sprite->displayType);
    EXPECT_EQ(0.5f, sprite->skinData.skewX);

    studio::SpriteDisplayData* other = studio::SpriteDisplayData::create();
    other->displayName = "arm.png";
    other->skinData.x = 3.0f;
    // A sprite source replaces the whole skin: skewX falls back from 0.5 to the source's 0, and
    // displayType returns to 0.
    sprite->copy(other);
    EXPECT_EQ(0, sprite->displayType);
    EXPECT_EQ(3.0f, sprite->skinData.x);
    EXPECT_EQ(0.0f, sprite->skinData.skewX);
}

TEST_F(ArmatureDataTest, changeDisplayToTextureCutsAtTheLastDot) {
    // The last dot of the whole path decides, and folder separators play no part: "dir.old/arm"
    // has its last dot in the folder name and becomes "dir". A name without a dot comes back
    // unchanged, as does the empty one.
    const struct {
        const char* name;
        const char* texture;
    } cases[] = {
        {"arm", "arm"}, {"hero/arm.png", "hero/arm"}, {"a.b.png", "a.b"},
        {"dir.old/arm.png", "dir.old/arm"}, {"dir.old/arm", "dir"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.texture, studio::DisplayData::changeDisplayToTexture(c.name)) << c.name;
}

TEST_F(ArmatureDataTest, aRepeatedMovementNameReplacesTheMovementAndIsListedAgain) {
    studio::AnimationData* animation = studio::AnimationData::create();
    studio::MovementData* first = studio::MovementData::create();
    first->name = "walk";
    studio::MovementData* second = studio::MovementData::create();
    second->name = "walk";
    animation->addMovement(first);
    animation->addMovement(second);
    EXPECT_EQ(second, animation->getMovement("walk"));
    // The count follows the distinct names, while movementNames grows with each add. The list can
    // therefore be longer than the count, and code that walks by index must not take one for the
    // other.
    EXPECT_EQ(1, animation->getMovementCount());
    EXPECT_EQ((std::vector<std::string>{"walk", "walk"}), animation->movementNames);
    EXPECT_EQ(nullptr, animation->getMovement("run"));
}

TEST_F(ArmatureDataTest, aRepeatedBoneNameReplacesAndReleasesTheFirstBone) {
    auto* armature = new studio::ArmatureData();
    auto* first = new studio::BoneData();
    first->name = "arm";
    armature->addBoneData(first);
    // The test's reference plus the one held by the map.
    EXPECT_EQ(2u, first->getReferenceCount());
    auto* second = new studio::BoneData();
    second->name = "arm";
    armature->addBoneData(second);
    EXPECT_EQ(1u, first->getReferenceCount()) << "the map let go of the first";
    EXPECT_EQ(second, armature->getBoneData("arm"));
    EXPECT_EQ(nullptr, armature->getBoneData("leg"));
    // These give back the test's own references. The second bone is still held by the armature
    // until that is released in turn.
    first->release();
    second->release();
    armature->release();
}

TEST_F(ArmatureDataTest, indexGettersAnswerNullOutsideTheirList) {
    studio::BoneData* bone = studio::BoneData::create();
    studio::MovementBoneData* track = studio::MovementBoneData::create();
    studio::TextureData* texture = studio::TextureData::create();
    studio::DisplayData* display = studio::SpriteDisplayData::create();
    studio::FrameData* frame = studio::FrameData::create();
    studio::ContourData* contour = studio::ContourData::create();
    bone->addDisplayData(display);
    track->addFrameData(frame);
    texture->addContourData(contour);
    EXPECT_EQ(display, bone->getDisplayData(0));
    EXPECT_EQ(frame, track->getFrameData(0));
    EXPECT_EQ(contour, texture->getContourData(0));
    // Each list holds one element, so 1 is the first index past the end; -1 and 1000 cover a
    // negative index and one far outside.
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(nullptr, bone->getDisplayData(index)) << index;
        EXPECT_EQ(nullptr, track->getFrameData(index)) << index;
        EXPECT_EQ(nullptr, texture->getContourData(index)) << index;
    }
    contour->addVertex(ge::Vec2(1, 2));
    contour->addVertex(ge::Vec2(3, 4));
    ASSERT_EQ(2u, contour->vertexList.size());
    EXPECT_EQ(3.0f, contour->vertexList[1].x);
}

} // namespace armature_data_test
