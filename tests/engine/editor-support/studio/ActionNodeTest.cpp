// Legacy UI action nodes: key frames read from JSON and from the 1.x binary file, the target
// found by action tag, the spawn of one sequence per list, and seeking to a point in time.
#include <gtest/gtest.h>

#include "LegacyActionFixtures.h"
#include "studio/ActionNode.h"

namespace action_node_test {

using binfile::array;
using binfile::num;
using binfile::object;
using legacy_actions::moveFrames;
using legacy_actions::nodeJson;
using legacy_actions::WidgetTree;

// Loads action nodes from small JSON or binary records, then checks the key frames they hold, the
// widget they bind to, and where that widget stands after a seek or during playback. The helpers
// return autoreleased nodes, so a test uses them without releasing them. Expected positions follow
// from the frame index: moveFrames puts frame 2 at x = 20, frame 4 at 40 and frame 8 at 80.
// Googletest builds a new fixture for each test, so the widget tree starts fresh and positions do
// not leak between tests.
class ActionNodeTest : public legacy_actions::LegacyActionTest {
protected:
    // The unit time is the number of seconds per frame index: with the default of 0.5, frame 4
    // lies at 2 s. It is set here because there is no action object to hand it down.
    studio::ActionNode* fromJson(const std::string& node, ge::Ref* root, float unitTime = 0.5f) {
        auto* actionNode = new studio::ActionNode();
        actionNode->loadFromJson(parse(node), root);
        actionNode->setUnitTime(unitTime);
        actionNode->autorelease();
        return actionNode;
    }

    // A node record holding the frame records, each a list of members.
    studio::ActionNode* fromBinary(std::vector<std::vector<std::pair<std::string, binfile::Node>>> records) {
        // Tag 3 is fixed, so the loaded node binds to tree.button. The unit time is left at the
        // node's own default, which is enough for tests that look at frames and not at times.
        std::vector<binfile::Node> frames;
        for (auto& members : records) frames.push_back(object("Frame", std::move(members)));
        const studio::stExpBinaryNode* record =
            bind(object("Node", {{"ActionTag", num("3")}, {"actionframelist", array(std::move(frames))}}));
        auto* actionNode = new studio::ActionNode();
        actionNode->loadFromBinary(loader.get(), record, tree.root);
        actionNode->autorelease();
        return actionNode;
    }

    // Gives null both for an index past the end of the list and for a frame of another class than
    // the one asked for. Assert the list size or the pointer before using the result, or a wrong
    // list ends in a null dereference instead of a failed expectation.
    template <class Frame>
    Frame* frameAt(studio::ActionNode* node, int type, size_t index) {
        const ge::Vector<studio::ActionFrame*>& frames = node->getFrames(type);
        return index < frames.size() ? dynamic_cast<Frame*>(frames.at(index)) : nullptr;
    }

    WidgetTree tree;
};

// The first record names all the kinds, so each list gets one frame carrying the same index and
// easing. The second record has colorg without colorr and must add nothing, which is why the tint
// list also stays at one.
TEST_F(ActionNodeTest, aJsonFrameObjectYieldsOneKeyFramePerKindItNames) {
    studio::ActionNode* node = fromJson(
        nodeJson(3, R"({"frameid":6,"tweenType":4,"tweenParameter":[0.5,1],"positionx":3,"positiony":4,)"
                    R"("scalex":2,"rotation":45,"opacity":128,"colorr":300},{"frameid":9,"colorg":5})"),
        tree.root);
    EXPECT_EQ(3, node->getActionTag());
    EXPECT_EQ(tree.button, node->getTarget());
    for (int type = 0; type < studio::kKeyframeMax; ++type) {
        SCOPED_TRACE(type);
        ASSERT_EQ(1u, node->getFrames(type).size()) << "a record without a kind's leading key adds none";
        studio::ActionFrame* frame = node->getFrames(type).at(0);
        EXPECT_EQ(6, frame->getFrameIndex());
        EXPECT_EQ(4, frame->getEasingType());
        EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), frame->getEasingParameters());
    }
    EXPECT_EQ(ge::Vec2(3, 4), frameAt<studio::ActionMoveFrame>(node, studio::kKeyframeMove, 0)->getPosition());
    // The record gives scalex but no scaley, and the missing half reads as 0, not as 1.
    EXPECT_EQ(0.0f, frameAt<studio::ActionScaleFrame>(node, studio::kKeyframeScale, 0)->getScaleY());
    EXPECT_EQ(45.0f, frameAt<studio::ActionRotationFrame>(node, studio::kKeyframeRotate, 0)->getRotation());
    EXPECT_EQ(128, frameAt<studio::ActionFadeFrame>(node, studio::kKeyframeFade, 0)->getOpacity());
    const ge::Color3B color = frameAt<studio::ActionTintFrame>(node, studio::kKeyframeTint, 0)->getColor();
    // 300 does not fit in a colour byte: 300 - 256 = 44. The green and blue that the record leaves
    // out are 0 here, while the binary form fills them with 255.
    EXPECT_EQ((std::vector<int>{44, 0, 0}), (std::vector<int>{color.r, color.g, color.b}))
        << "a lone red tints to (r, 0, 0), cut to 8 bits";
}

// Members are taken in the order they are stored, and one member of each kind makes the frame:
// positiony for a move, scaley for a scale, colorr for a tint. What came before it is used, so
// reordering the members of these records changes the expected values.
TEST_F(ActionNodeTest, binaryRecordsRememberMembersUntilTheKeyFrameIsMade) {
    // The first record's scalex makes no frame by itself; it waits for the scaley of the second
    // record. Its colorg stands before colorr, so the tint made at colorr already includes the 7.
    studio::ActionNode* node = fromBinary({
        {{"frameid", num("2")}, {"tweenType", num("-1")}, {"tweenParameter", array({num("0.1"), num("0.2"), num("0.3")})},
         {"positionx", num("5")}, {"positiony", num("6")}, {"scalex", num("2")}, {"colorg", num("7")}, {"colorr", num("300")}},
        {{"frameid", num("4")}, {"positiony", num("9")}, {"scaley", num("3")}, {"colorr", num("1")}, {"rotation", num("30")},
         {"opacity", num("77")}},
        {{"positionx", num("8")}, {"positiony", num("1")}},
    });
    EXPECT_EQ(3, node->getActionTag());
    EXPECT_EQ(tree.button, node->getTarget());

    // Three records with a positiony give three moves. A frame made at positionx as well would
    // raise the count.
    ASSERT_EQ(3u, node->getFrames(studio::kKeyframeMove).size());
    auto* first = frameAt<studio::ActionMoveFrame>(node, studio::kKeyframeMove, 0);
    EXPECT_EQ(ge::Vec2(5, 6), first->getPosition());
    EXPECT_EQ(2, first->getFrameIndex());
    EXPECT_EQ(-1, first->getEasingType());
    EXPECT_EQ((std::vector<float>{0.1f, 0.2f, 0.3f}), first->getEasingParameters());
    auto* second = frameAt<studio::ActionMoveFrame>(node, studio::kKeyframeMove, 1);
    EXPECT_EQ(ge::Vec2(5, 9), second->getPosition()) << "x carries over from the earlier record";
    EXPECT_EQ(0, second->getEasingType()) << "easing starts anew in every record";
    EXPECT_TRUE(second->getEasingParameters().empty());
    auto* third = frameAt<studio::ActionMoveFrame>(node, studio::kKeyframeMove, 2);
    EXPECT_EQ(ge::Vec2(8, 1), third->getPosition());
    EXPECT_EQ(0, third->getFrameIndex()) << "a record without frameid is at 0";

    // X is the 2 remembered from the first record and y the 3 of the second. The index is 4, that
    // of the record in which the frame was made.
    auto* scale = frameAt<studio::ActionScaleFrame>(node, studio::kKeyframeScale, 0);
    ASSERT_NE(nullptr, scale);
    EXPECT_EQ(2.0f, scale->getScaleX());
    EXPECT_EQ(3.0f, scale->getScaleY());
    EXPECT_EQ(4, scale->getFrameIndex());

    ASSERT_EQ(2u, node->getFrames(studio::kKeyframeTint).size());
    const ge::Color3B tinted = frameAt<studio::ActionTintFrame>(node, studio::kKeyframeTint, 0)->getColor();
    // Red is 300 cut to 44, green is the 7 read just before it, and blue was not given and keeps
    // its start value of 255.
    EXPECT_EQ((std::vector<int>{44, 7, 255}), (std::vector<int>{tinted.r, tinted.g, tinted.b}));
    const ge::Color3B lone = frameAt<studio::ActionTintFrame>(node, studio::kKeyframeTint, 1)->getColor();
    EXPECT_EQ((std::vector<int>{1, 255, 255}), (std::vector<int>{lone.r, lone.g, lone.b}))
        << "green and blue start at 255 in every record";
    EXPECT_EQ(30.0f, frameAt<studio::ActionRotationFrame>(node, studio::kKeyframeRotate, 0)->getRotation());
    EXPECT_EQ(77, frameAt<studio::ActionFadeFrame>(node, studio::kKeyframeFade, 0)->getOpacity());
}

// Each tag is looked up from tree.root, the root itself included, as tag 1 shows. A tag without a
// matching widget leaves the target null, and the node can still be started and halted.
TEST_F(ActionNodeTest, theTargetIsTheFirstWidgetWithTheTagDepthFirst) {
    const struct {
        int tag;
        ge::Ref* expected;
    } cases[] = {{1, tree.root}, {2, tree.panel}, {3, tree.button}, {4, nullptr}, {9, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        studio::ActionNode* node = fromJson(nodeJson(c.tag, moveFrames({0, 2})), tree.root);
        EXPECT_EQ(c.expected, node->getTarget());
        node->startAction();
        EXPECT_EQ(c.expected == nullptr, node->isFinishedOnce()) << "no target builds no action";
        // Ends this case's run before the next node is started on the same tree.
        node->haltAction();
    }
    // Tag 1 would match the root of the widget tree, so the null target comes from the kind of
    // root passed in and not from the tag.
    studio::ActionNode* noRoot = fromJson(nodeJson(1, moveFrames({0, 2})), ge::Sprite::create());
    EXPECT_EQ(nullptr, noRoot->getTarget()) << "only a widget root is searched";
}

// The lowest index, 1, is in the rotation list and the highest, 8, in the move list, so neither
// list alone gives both bounds. A node without frames reports 0 for both instead of a leftover
// search limit.
TEST_F(ActionNodeTest, frameIndexBoundsCoverTheNonEmptyLists) {
    studio::ActionNode* node = fromJson(
        nodeJson(3, moveFrames({2, 4, 8}) + R"(,{"frameid":1,"rotation":0},{"frameid":6,"rotation":0})"), tree.root);
    EXPECT_EQ(1, node->firstFrameIndex());
    EXPECT_EQ(8, node->lastFrameIndex());
    studio::ActionNode* empty = fromJson(nodeJson(3, ""), tree.root);
    EXPECT_EQ(0, empty->firstFrameIndex());
    EXPECT_EQ(0, empty->lastFrameIndex());
}

TEST_F(ActionNodeTest, eachListPlaysAsASequenceStartingAtOnce) {
    // Frames at 2, 4 and 8 with half a second per index: 1 s then 2 s, no wait before frame 2.
    studio::ActionNode* node = fromJson(nodeJson(3, moveFrames({2, 4, 8})), tree.root);
    // Time 0 lies before frame 2, and seeking there puts the button on the first frame, x = 20.
    // The playback below needs that starting point.
    node->seekToTime(0.0f);
    EXPECT_FLOAT_EQ(20.0f, tree.button->getPositionX());
    node->startAction();
    frames(1, 0.0f);  // the action's first step only starts it
    frames(1, 0.5f);
    EXPECT_NEAR(30.0f, tree.button->getPositionX(), 1e-3f) << "half way to frame 4 after 0.5 s";
    frames(1, 0.5f);
    EXPECT_NEAR(40.0f, tree.button->getPositionX(), 1e-3f);
    // The second leg runs from 40 to 80 over (8 - 4) * 0.5 = 2 s, so one second of it ends at 60.
    frames(1, 1.0f);
    EXPECT_NEAR(60.0f, tree.button->getPositionX(), 1e-3f);
    EXPECT_FALSE(node->isFinishedOnce());
    frames(1, 1.0f);
    EXPECT_NEAR(80.0f, tree.button->getPositionX(), 1e-3f);
    EXPECT_TRUE(node->isFinishedOnce()) << "done after 3 s";

    // Uses the panel, whose position the first node has not touched. One frame has no second one
    // to move to, so the node counts as finished right after the start.
    studio::ActionNode* single = fromJson(nodeJson(2, moveFrames({5})), tree.root);
    single->startAction();
    EXPECT_TRUE(single->isFinishedOnce()) << "a list of one frame adds no action";
}

TEST_F(ActionNodeTest, seekingPutsTheTargetIntoTheStateOfATime) {
    studio::ActionNode* node = fromJson(nodeJson(3, moveFrames({2, 4, 8})), tree.root);
    // Time divided by the unit time gives the frame index: 1.5 s is index 3, half way from frame 2
    // to frame 4, so x = 30. Index 6 is half way from 4 to 8, x = 60. Times before frame 2 hold
    // its position, and 5 s is index 10, past the last frame, where the target is left as it was.
    const struct {
        float time;
        float x;
    } cases[] = {{1.5f, 30.0f}, {2.0f, 40.0f}, {0.5f, 20.0f}, {1.0f, 20.0f}, {3.0f, 60.0f}, {5.0f, -7.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // A value that no frame yields, set again for each case, tells a target that was left
        // alone from one still standing where the previous case put it.
        tree.button->setPositionX(-7.0f);
        node->seekToTime(c.time);
        EXPECT_NEAR(c.x, tree.button->getPositionX(), 1e-3f);
    }

    // Through frame 4's easing: a quadratic ease-out is three quarters of the way at half time.
    studio::ActionNode* eased = fromJson(
        nodeJson(3, R"({"frameid":2,"positionx":20,"positiony":0},{"frameid":4,"tweenType":5,"positionx":40,"positiony":0})"),
        tree.root);
    // The easing belongs to the frame being moved to: 20 + 0.75 * (40 - 20) = 35, where a linear
    // move would give 30.
    eased->seekToTime(1.5f);
    EXPECT_NEAR(35.0f, tree.button->getPositionX(), 1e-3f);
}

TEST_F(ActionNodeTest, aRotationTurnsByTheDifferenceWhenSeekingAndToItsValueInPlayback) {
    studio::ActionNode* node =
        fromJson(nodeJson(3, R"({"frameid":0,"rotation":30},{"frameid":2,"rotation":90})"), tree.root);
    // 0.5 s is index 1, half way between the frames: 30 + 0.5 * (90 - 30) = 60.
    node->seekToTime(0.5f);
    EXPECT_NEAR(60.0f, tree.button->getRotation(), 1e-3f);

    // Starting from 0 separates the two readings: turning by the difference of 60 would end at 60,
    // turning to the last frame's value ends at 90.
    tree.button->setRotation(0.0f);
    node->startAction();
    frames(1, 0.0f);
    frames(1, 1.0f);
    EXPECT_NEAR(90.0f, tree.button->getRotation(), 1e-3f);
}

} // namespace action_node_test
