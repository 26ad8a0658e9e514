// Legacy UI action objects: name, loop and unit time from JSON and the 1.x binary file, the
// total time, playing with the per-frame check (loops, completion callbacks, the playing flag),
// stopping and seeking.
#include <gtest/gtest.h>

#include "LegacyActionFixtures.h"
#include "studio/ActionNode.h"
#include "studio/ActionObject.h"

namespace action_object_test {

using binfile::array;
using binfile::num;
using binfile::object;
using binfile::str;
using legacy_actions::actionJson;
using legacy_actions::moveFrames;
using legacy_actions::nodeJson;
using legacy_actions::WidgetTree;

// Loads whole actions, each a named list of nodes with a shared unit time, and drives them frame
// by frame to see when they move, restart, complete and stop. The callback from counter() adds to
// completions, which the tests compare after a known number of frames. The first frame after play
// only starts the running actions and the check, so tests that measure motion begin with a step of
// 0 s.
class ActionObjectTest : public legacy_actions::LegacyActionTest {
protected:
    // The unit time is not a parameter here: it has to come from the JSON text, and without it
    // each span lasts 0 s.
    studio::ActionObject* fromJson(const std::string& action) {
        auto* object = new studio::ActionObject();
        object->loadFromJson(parse(action), tree.root);
        object->autorelease();
        return object;
    }

    // The members become an object record that is bound to the fixture's loader before the action
    // reads it, so names and values are resolved through that same loader.
    studio::ActionObject* fromBinary(std::vector<std::pair<std::string, binfile::Node>> members) {
        const studio::stExpBinaryNode* record = bind(object("Action", std::move(members)));
        auto* action = new studio::ActionObject();
        action->loadFromBinary(loader.get(), record, tree.root);
        action->autorelease();
        return action;
    }

    WidgetTree tree;
};

TEST_F(ActionObjectTest, jsonActionsReadNameLoopAndUnitTime) {
    // The button's node spans 8 - 2 = 6 indexes and the panel's 3 - 1 = 2. The longer one counts:
    // 6 * 0.5 = 3 s.
    studio::ActionObject* action = fromJson(actionJson(
        "wave", nodeJson(3, moveFrames({2, 4, 8})) + "," + nodeJson(2, moveFrames({1, 3})), R"(,"loop":true,"unittime":0.5)"));
    EXPECT_EQ("wave", action->getName());
    EXPECT_TRUE(action->getLoop());
    EXPECT_EQ(0.5f, action->getUnitTime());
    ASSERT_EQ(2u, action->getActionNodes().size());
    EXPECT_EQ(0.5f, action->getActionNodes().at(1)->getUnitTime());
    EXPECT_FLOAT_EQ(3.0f, action->getTotalTime()) << "the longest node's span times the unit time";

    studio::ActionObject* plain = fromJson(actionJson("still", nodeJson(3, moveFrames({2, 4}))));
    EXPECT_FALSE(plain->getLoop());
    EXPECT_EQ(0.0f, plain->getUnitTime()) << "JSON without unittime has 0";
    // The node does span two indexes, but at 0 seconds each they add up to nothing.
    EXPECT_EQ(0.0f, plain->getTotalTime());
    EXPECT_EQ(0.0f, fromJson(actionJson("empty", ""))->getTotalTime());
}

// The loop flag is decided by the text "1". Any other spelling tried here, "true" and "2"
// included, means no loop.
TEST_F(ActionObjectTest, binaryActionsReadLoopOnlyFromOne) {
    const struct {
        const char* loop;
        bool expected;
    } cases[] = {{"1", true}, {"true", false}, {"0", false}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop);
        studio::ActionObject* action = fromBinary({{"name", str("wave")}, {"loop", str(c.loop)}});
        EXPECT_EQ("wave", action->getName());
        EXPECT_EQ(c.expected, action->getLoop());
        EXPECT_FLOAT_EQ(0.1f, action->getUnitTime()) << "without unittime the default stays";
    }
    // The second frame record leaves out positionx and still makes a move frame, since positiony
    // completes it. The span is 8 - 0 indexes at 0.25 s, 2 s in all.
    studio::ActionObject* timed = fromBinary(
        {{"unittime", num("0.25")},
         {"actionnodelist",
          array({object("Node", {{"ActionTag", num("3")},
                                 {"actionframelist", array({object("F", {{"frameid", num("0")}, {"positionx", num("1")},
                                                                         {"positiony", num("2")}}),
                                                            object("F", {{"frameid", num("8")}, {"positiony", num("5")}})})}})})}});
    ASSERT_EQ(1u, timed->getActionNodes().size());
    EXPECT_EQ(0.25f, timed->getActionNodes().at(0)->getUnitTime());
    EXPECT_EQ(tree.button, timed->getActionNodes().at(0)->getTarget());
    EXPECT_FLOAT_EQ(2.0f, timed->getTotalTime());
}

TEST_F(ActionObjectTest, playingRunsEveryNodeFromItsStartUntilAllAreDone) {
    // At 0.5 s per index the button's move takes 1 s and the panel's 2 s, so there is a stretch in
    // which one node is done and the action is not.
    studio::ActionObject* action = fromJson(actionJson(
        "wave", nodeJson(3, moveFrames({2, 4})) + "," + nodeJson(2, moveFrames({0, 4})), R"(,"unittime":0.5)"));
    // Moves the button off its track, so that x = 20 after play can only come from play itself.
    tree.button->setPositionX(-50.0f);
    action->play(counter());
    EXPECT_TRUE(action->isPlaying());
    EXPECT_FLOAT_EQ(20.0f, tree.button->getPositionX()) << "play starts from the state at time 0";
    EXPECT_FLOAT_EQ(0.0f, tree.panel->getPositionX());
    EXPECT_EQ(0.0f, action->getCurrentTime());

    frames(1, 0.0f);
    frames(2, 0.5f);
    EXPECT_NEAR(40.0f, tree.button->getPositionX(), 1e-3f);
    EXPECT_TRUE(action->isPlaying()) << "the panel still moves";
    EXPECT_EQ(0, completions);
    // The panel arrives with the second of these steps, 2 s after the start. The third leaves a
    // frame for the check to notice it, whichever of the two runs first within a frame.
    frames(3, 0.5f);
    EXPECT_NEAR(40.0f, tree.panel->getPositionX(), 1e-3f);
    EXPECT_EQ(1, completions);
    EXPECT_FALSE(action->isPlaying());
    frames(3, 0.5f);
    EXPECT_EQ(1, completions) << "a run that ended checks no more";
}

TEST_F(ActionObjectTest, withoutTargetsALoopRestartsEveryFrameAndARunEndsAtOnce) {
    // No widget has tag 9, so the node builds no action and counts as finished on each check. That
    // makes the number of completions depend on frames alone, not on the length of a move.
    studio::ActionObject* looping = fromJson(actionJson("loop", nodeJson(9, moveFrames({0, 4})), R"(,"loop":true)"));
    looping->play(counter());
    frames(4, 0.1f);
    EXPECT_EQ(3, completions) << "the first frame only starts the check, then every frame restarts";
    EXPECT_TRUE(looping->isPlaying());
    const int seen = completions;
    looping->stop();
    EXPECT_FALSE(looping->isPlaying());
    frames(2, 0.1f);
    EXPECT_EQ(seen, completions) << "stop unschedules the check";

    // The counter is shared by both runs, so it goes back to 0 before the second one.
    completions = 0;
    studio::ActionObject* once = fromJson(actionJson("once", nodeJson(9, moveFrames({0, 4}))));
    once->play(counter());
    frames(4, 0.1f);
    EXPECT_EQ(1, completions);
    EXPECT_FALSE(once->isPlaying());
}

// The move covers 40 in 2 s, which is 10 per step of 0.5 s: x is 10 when pause is called and 20
// one step later.
TEST_F(ActionObjectTest, stopHaltsTheNodesAndPauseOnlyClearsThePlayingFlag) {
    studio::ActionObject* action = fromJson(actionJson("wave", nodeJson(3, moveFrames({0, 4})), R"(,"unittime":0.5)"));
    action->play();
    frames(1, 0.0f);
    frames(1, 0.5f);
    action->pause();
    EXPECT_FALSE(action->isPlaying());
    frames(1, 0.5f);
    EXPECT_NEAR(20.0f, tree.button->getPositionX(), 1e-3f) << "pausing leaves the actions running";

    action->stop();
    // Two more steps would complete the 2 s and reach 40 if the node's action were still running.
    frames(2, 0.5f);
    EXPECT_NEAR(20.0f, tree.button->getPositionX(), 1e-3f) << "stopped where it stood";
}

TEST_F(ActionObjectTest, updatingToATimeSeeksEveryNode) {
    studio::ActionObject* action = fromJson(actionJson(
        "wave", nodeJson(3, moveFrames({2, 4})) + "," + nodeJson(2, moveFrames({0, 4})), R"(,"unittime":0.5)"));
    // 1.5 s is index 3 for both nodes. The button is half way from 20 to 40 and the panel three
    // quarters of the way from 0 to 40, so both stand at 30.
    action->updateToFrameByTime(1.5f);
    EXPECT_FLOAT_EQ(1.5f, action->getCurrentTime());
    EXPECT_NEAR(30.0f, tree.button->getPositionX(), 1e-3f);
    EXPECT_NEAR(30.0f, tree.panel->getPositionX(), 1e-3f);

    action->setUnitTime(1.0f);
    EXPECT_EQ(1.0f, action->getActionNodes().at(0)->getUnitTime());
    action->updateToFrameByTime(3.0f);
    EXPECT_NEAR(30.0f, tree.button->getPositionX(), 1e-3f) << "the new unit time reaches the nodes";
}

TEST_F(ActionObjectTest, nodesAreAddedAndRemovedByIdentity) {
    studio::ActionObject* action = fromJson(actionJson("wave", "", R"(,"unittime":0.25)"));
    // Not autoreleased, so that the reference counts below are exact: one from new, and one more
    // while the action holds the node.
    auto* node = new studio::ActionNode();
    action->addActionNode(node);
    // Null is ignored on adding, and likewise on removing below, so the list still has one entry.
    action->addActionNode(nullptr);
    ASSERT_EQ(1u, action->getActionNodes().size());
    // Adding a node gives it the action's unit time.
    EXPECT_EQ(0.25f, node->getUnitTime());
    EXPECT_EQ(2u, node->getReferenceCount());
    action->removeActionNode(nullptr);
    action->removeActionNode(node);
    EXPECT_TRUE(action->getActionNodes().empty());
    EXPECT_EQ(1u, node->getReferenceCount());
    // Gives back the reference from new, the last one left after the action let go of its own.
    node->release();
}

} // namespace action_object_test
