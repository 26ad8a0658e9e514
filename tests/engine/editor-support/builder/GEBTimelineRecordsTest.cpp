// The builder timeline records: their first values and who keeps whom alive.
#include <gtest/gtest.h>

#include "2d/node/Node.h"
#include "builder/GEBKeyframe.h"
#include "builder/GEBSequence.h"
#include "builder/GEBSequenceProperty.h"
#include "engine/base/DirectorTestSupport.h"

using namespace builder;

namespace {

// Checks the default values of keyframes, sequences and sequence properties, and the reference
// counting that ties them together. A sequence retains its callback and sound channels, a channel
// retains the keyframes in its list, and a keyframe retains its object. The tests drop their own
// references step by step and read the counts to see which owner is left.
class GEBTimelineRecords : public getest::DirectorTestBase {};

TEST_F(GEBTimelineRecords, newRecordsStartEmpty) {
    GEBKeyframe keyframe;
    EXPECT_EQ(keyframe.getEasingType(), GEBKeyframe::kInstant);
    // Pins the number behind the constant, so renumbering the easing types shows up here.
    EXPECT_EQ(keyframe.getEasingType(), 0);
    EXPECT_EQ(keyframe.getTime(), 0.0f);
    EXPECT_EQ(keyframe.getEasingParameter(), 0.0f);
    EXPECT_TRUE(keyframe.getValue().isNull());
    EXPECT_EQ(keyframe.getObject(), nullptr);

    GEBSequence sequence;
    EXPECT_EQ(sequence.getCallbackChannel(), nullptr);
    EXPECT_EQ(sequence.getSoundChannel(), nullptr);
    EXPECT_EQ(sequence.getChainedSequenceId(), 0);
    EXPECT_EQ(sequence.getSequenceId(), 0);
    EXPECT_EQ(sequence.getDuration(), 0.0f);
    EXPECT_STREQ(sequence.getName(), "");

    GEBSequenceProperty channel;
    EXPECT_STREQ(channel.getName(), "");
    EXPECT_EQ(channel.getType(), 0);
    EXPECT_TRUE(channel.getKeyframes().empty());
}

TEST_F(GEBTimelineRecords, settersCopyTheirValues) {
    GEBKeyframe keyframe;
    ge::ValueVector list{ge::Value(1.0f), ge::Value(2.0f)};
    keyframe.setValue(ge::Value(list));
    // Changing the source after the call shows that the keyframe holds its own list: element 0
    // stays 1, not 9.
    list[0] = ge::Value(9.0f);
    EXPECT_FLOAT_EQ(keyframe.getValue().asValueVector()[0].asFloat(), 1.0f);

    std::string name = "intro";
    GEBSequence sequence;
    sequence.setName(name.c_str());
    name[0] = 'X';
    EXPECT_STREQ(sequence.getName(), "intro");
}

TEST_F(GEBTimelineRecords, settingTheHeldChannelAgainKeepsItAlive) {
    auto* sequence = new GEBSequence();
    auto* channel = new GEBSequenceProperty();
    sequence->setCallbackChannel(channel);
    channel->release();  // the sequence's reference is the only one now
    ASSERT_EQ(channel->getReferenceCount(), 1u);
    // The setter is handed the channel it already holds, whose count is 1. Releasing the old value
    // before retaining the new one would destroy the channel in between.
    sequence->setCallbackChannel(channel);
    sequence->setSoundChannel(channel);
    sequence->setSoundChannel(channel);
    // One reference for the callback slot and one for the sound slot; the repeated calls add none.
    EXPECT_EQ(channel->getReferenceCount(), 2u);
    sequence->setSoundChannel(nullptr);
    EXPECT_EQ(sequence->getSoundChannel(), nullptr);
    EXPECT_EQ(channel->getReferenceCount(), 1u);
    sequence->release();
}

TEST_F(GEBTimelineRecords, destroyingASequenceReleasesChannelsKeyframesAndObjects) {
    ge::Node* object = ge::Node::create();
    object->retain();
    // Drops the reference that create() left to the autorelease pool, so that the count starts
    // from the test's own single reference.
    getest::clearPool();
    ASSERT_EQ(object->getReferenceCount(), 1u);

    auto* sequence = new GEBSequence();
    for (bool sound : {false, true}) {
        auto* channel = new GEBSequenceProperty();
        auto* keyframe = new GEBKeyframe();
        keyframe->setObject(object);
        channel->getKeyframes().pushBack(keyframe);
        // The channel's list has retained the keyframe, so the reference from new can go; keeping
        // it would leave the object retained after the sequence is destroyed.
        keyframe->release();
        if (sound) {
            sequence->setSoundChannel(channel);
        } else {
            sequence->setCallbackChannel(channel);
        }
        channel->release();
    }
    // The test's reference plus one from each of the two keyframes.
    EXPECT_EQ(object->getReferenceCount(), 3u);
    sequence->release();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

} // namespace
