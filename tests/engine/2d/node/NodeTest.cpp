// The node tree: identity, order, search, refusal of bad children and the life cycle.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "2d/actions/Action.h"
#include "2d/actions/ActionManager.h"
#include "2d/node/Node.h"
#include "2d/node/ProtectedNode.h"
#include "2d/node/Scene.h"
#include "engine/base/DirectorTestSupport.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/base/FakeScriptEngine.h"
#include "engine/base/StdoutCapture.h"

using namespace getest;

namespace {

// Nodes made here belong to the autorelease pool, so a test retains one only when it must outlive
// a cleared pool or when its count is watched. Most life cycle tests call onEnter and onExit by
// hand instead of running a scene through the director, and those that enter a node leave it again
// before they end.
class NodeTest : public DirectorTestBase {};

ge::Node* named(const std::string& name) {
    ge::Node* node = ge::Node::create();
    node->setName(name);
    return node;
}

// Lists names in the order the children are stored, which is how the sorting tests see whether a
// sort has happened.
std::vector<std::string> namesOf(const ge::Vector<ge::Node*>& nodes) {
    std::vector<std::string> out;
    for (ge::Node* n : nodes) out.push_back(n->getName());
    return out;
}

// An action that never finishes by itself and counts its steps.
class EndlessAction : public ge::Action {
public:
    static EndlessAction* create() {
        auto* a = new EndlessAction();
        a->autorelease();
        return a;
    }
    // Never done, so the action stays with its node until something removes it. That makes the
    // number of running actions a sign of whether a cleanup took place.
    bool isDone() const override { return false; }
    void step(float) override { steps++; }
    int steps = 0;
};

// The search answers with a scene found above the node. A scene at the root therefore gives null
// for itself, and so does each node of a tree whose root is no scene.
TEST_F(NodeTest, getSceneClimbsToASceneRoot) {
    ge::Scene* scene = ge::Scene::create();
    ge::Node* child = ge::Node::create();
    ge::Node* grandchild = ge::Node::create();
    scene->addChild(child);
    child->addChild(grandchild);
    EXPECT_EQ(scene->getScene(), nullptr);
    EXPECT_EQ(child->getScene(), scene);
    EXPECT_EQ(grandchild->getScene(), scene);

    ge::Node* root = ge::Node::create();
    ge::Node* under = ge::Node::create();
    root->addChild(under);
    EXPECT_EQ(root->getScene(), nullptr);
    EXPECT_EQ(under->getScene(), nullptr);
}

TEST_F(NodeTest, addChildFormsSetWhatTheySay) {
    ge::Node* parent = ge::Node::create();
    ge::Node* c = named("keep");
    c->setTag(3);
    // Stores the order before there is a parent. The short form of the add must take over this 9
    // and the tag 3 instead of resetting them.
    c->storeLocalZOrder(9);
    parent->addChild(c);
    EXPECT_EQ(c->getLocalZOrder(), 9);
    EXPECT_EQ(c->getTag(), 3);
    EXPECT_EQ(c->getName(), "keep");
    EXPECT_EQ(c->getParent(), parent);

    ge::Node* d = named("d");
    // The form with a tag overwrites order and tag but leaves the name, while the form with a name
    // below leaves the tag at 11.
    parent->addChild(d, 5, 7);
    EXPECT_EQ(d->getLocalZOrder(), 5);
    EXPECT_EQ(d->getTag(), 7);
    EXPECT_EQ(d->getName(), "d");

    ge::Node* e = ge::Node::create();
    e->setTag(11);
    parent->addChild(e, -2, std::string("e"));
    EXPECT_EQ(e->getLocalZOrder(), -2);
    EXPECT_EQ(e->getTag(), 11);
    EXPECT_EQ(parent->getChildByName("e"), e);
    EXPECT_EQ(parent->getChildByTag(7), d);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 3);
}

TEST_F(NodeTest, childrenAreStampedFromOneCounter) {
    ge::Node* parent = ge::Node::create();
    ge::Node* a = ge::Node::create();
    ge::Node* b = ge::Node::create();
    // The counter is static and shared by all nodes, so its start depends on the tests that ran
    // before. It is read here, and the two children must get this value and the next one.
    const int32_t next = ge::Node::s_globalOrderOfArrival;
    parent->addChild(a);
    parent->addChild(b);
    EXPECT_EQ(a->getOrderOfArrival(), next);
    EXPECT_EQ(b->getOrderOfArrival(), next + 1);
    EXPECT_GE(next, 1);
}

TEST_F(NodeTest, reorderWithSameZMovesTheChildAfterItsSibling) {
    ge::Node* parent = ge::Node::create();
    ge::Node* first = named("first");
    ge::Node* second = named("second");
    parent->addChild(first);
    parent->addChild(second);
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"first", "second"}));
    // The order value does not change, but the child gets a fresh arrival stamp and so sorts
    // behind its sibling with the same value.
    parent->reorderChild(first, 0);
    // Lazy: nothing moves until sorted.
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"first", "second"}));
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"second", "first"}));
}

TEST_F(NodeTest, sortOrdersByZThenArrival) {
    ge::Node* parent = ge::Node::create();
    struct Case {
        const char* name;
        int32_t z;
    };
    // Two names for each of the values 0 and 1 show that ties keep the order of adding: z0a before
    // z0b and p1 before p1b, even though other children were added in between.
    const Case cases[] = {{"p1", 1}, {"m1", -1}, {"z0a", 0}, {"p1b", 1}, {"m5", -5}, {"z0b", 0}};
    for (const Case& c : cases) parent->addChild(named(c.name), c.z);
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent->getChildren()),
              (std::vector<std::string>{"m5", "m1", "z0a", "z0b", "p1", "p1b"}));
}

TEST_F(NodeTest, setLocalZOrderWithSameValueTakesNoStamp) {
    ge::Node* parent = ge::Node::create();
    ge::Node* a = ge::Node::create();
    ge::Node* b = ge::Node::create();
    parent->addChild(a, 2);
    parent->addChild(b, 2);
    const int32_t stamp = a->getOrderOfArrival();
    // An unchanged value must return without a new stamp, otherwise the node would jump behind its
    // sibling at the next sort. A changed value takes one, as the next lines show.
    a->setLocalZOrder(2);
    EXPECT_EQ(a->getOrderOfArrival(), stamp);
    a->setLocalZOrder(3);
    EXPECT_GT(a->getOrderOfArrival(), stamp);
    b->setLocalZOrder(1);
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren().at(0), b);
    EXPECT_EQ(parent->getChildren().at(1), a);
}

TEST_F(NodeTest, neverNamedNodeIsFoundByNoNameUntilANameFormAdd) {
    ge::Node* parent = ge::Node::create();
    ge::Node* tagged = ge::Node::create();
    // The form with a tag does not touch the name, so the lookup misses this node. The plain form
    // below stores the child's name while adding, and the same lookup then finds that child.
    parent->addChild(tagged, 0, 4);
    EXPECT_EQ(parent->getChildByName(""), nullptr);

    ge::Node* plain = ge::Node::create();
    parent->addChild(plain);
    EXPECT_EQ(parent->getChildByName(""), plain);
}

TEST_F(NodeTest, refusesChildrenThatWouldBreakTheTree) {
    ge::Node* root = ge::Node::create();
    ge::Node* mid = ge::Node::create();
    ge::Node* leaf = ge::Node::create();
    ge::Node* other = ge::Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    // Gives this parent a child of its own, so the count it must keep is one and not zero.
    other->addChild(ge::Node::create());

    struct Case {
        const char* what;
        ge::Node* parent;
        ge::Node* child;
    };
    // The last three rows would close the tree into a loop, and the one before them would give a
    // child two parents.
    const Case cases[] = {
        {"null", root, nullptr},
        {"has a parent", other, leaf},
        {"itself", mid, mid},
        {"its parent", leaf, mid},
        {"its root", leaf, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ssize_t before = c.parent->getChildrenCount();
        const uint32_t count = c.child ? c.child->getReferenceCount() : 0;
        // All four forms of the add have to refuse, so none of them may skip the checks.
        c.parent->addChild(c.child);
        c.parent->addChild(c.child, 1);
        c.parent->addChild(c.child, 1, 2);
        c.parent->addChild(c.child, 1, std::string("x"));
        EXPECT_EQ(c.parent->getChildrenCount(), before);
        if (c.child) {
            // A refusal must not keep a reference either, or the child would never be freed.
            EXPECT_EQ(c.child->getReferenceCount(), count);
        }
    }
    // The bare parent setter refuses the same loops, so that walks up the tree end.
    mid->setParent(mid);
    mid->setParent(leaf);
    root->setParent(leaf);
    EXPECT_EQ(leaf->getParent(), mid);
    EXPECT_EQ(mid->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
    // The search for a scene climbs parent links until there is none left. Had one of the loops
    // above been accepted, this call would not return.
    EXPECT_EQ(leaf->getScene(), nullptr);
}

// With a link set by hand somewhere (the checks then walk the lists too), the same refusals hold,
// and a node listed under another whose link was cut still cannot take that other as a child.
TEST_F(NodeTest, theTreeChecksHoldWithLinksSetByHand) {
    ge::Node* root = ge::Node::create();
    ge::Node* mid = ge::Node::create();
    ge::Node* leaf = ge::Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    ge::Node* handLinked = ge::Node::create();
    // The link is set on one side only: the new parent does not list this node among its children.
    handLinked->setParent(ge::Node::create());
    // Each pair is the would-be parent followed by the child.
    const std::pair<ge::Node*, ge::Node*> refused[] = {{mid, mid}, {leaf, mid}, {leaf, root}};
    for (const auto& [parent, child] : refused) {
        parent->addChild(child);
        EXPECT_EQ(child->getParent() == parent, false);
    }
    EXPECT_EQ(leaf->getParent(), mid);
    EXPECT_EQ(mid->getParent(), root);
    // mid stays in root's list with its link cut: root under mid would close the list on itself.
    mid->setParent(nullptr);
    // Climbing from mid now finds nothing, because its link is cut. Only the child list of root
    // still shows that mid lies below it, so that list has to be looked at. The count stays 1, the
    // leaf alone.
    mid->addChild(root);
    EXPECT_EQ(mid->getChildrenCount(), 1);
    EXPECT_EQ(root->getParent(), nullptr);
    // No parent lists this node, so no removal would ever clear the link, and it is undone by
    // hand.
    handLinked->setParent(nullptr);
}

// An exit handler that moves the child it is called for under another node, while a removal
// takes the child away: the child keeps its new link, so the tree checks still see where it is.
TEST_F(NodeTest, aChildMovedByItsExitHandlerDuringARemovalKeepsItsNewParent) {
    // Held by a smart pointer for the whole test. The nodes of each round are added to it and
    // dropped at the end of that round.
    const ge::RefPtr<ge::Node> scene(ge::Node::create());
    scene->onEnter();  // running, so removals call the exit handlers
    // Two ways to remove an ordinary child, then two for a protected one. The casts hold because
    // the loop makes every parent a ProtectedNode, and the index decides below which kind of add
    // matches the removal.
    const std::function<void(ge::Node*, ge::Node*)> removals[] = {
        [](ge::Node* parent, ge::Node*) { parent->removeAllChildren(); },
        [](ge::Node* parent, ge::Node* child) { parent->removeChild(child); },
        [](ge::Node* parent, ge::Node*) { static_cast<ge::ProtectedNode*>(parent)->removeAllProtectedChildren(); },
        [](ge::Node* parent, ge::Node* child) { static_cast<ge::ProtectedNode*>(parent)->removeProtectedChild(child); },
    };
    for (size_t i = 0; i < std::size(removals); ++i) {
        SCOPED_TRACE(i);
        auto* parent = ge::ProtectedNode::create();
        auto* child = ge::Node::create();
        auto* other = ge::Node::create();
        scene->addChild(parent);
        scene->addChild(other);
        if (i < 2) {
            parent->addChild(child);
        } else {
            parent->addProtectedChild(child);
        }
        child->setOnExitCallback([=] {
            // Copies first: clearing the callback ends this closure.
            ge::Node* const moved = child;
            ge::ProtectedNode* const from = parent;
            ge::Node* const to = other;
            const bool isProtected = i >= 2;
            // With the callback cleared, the removal a few lines below cannot run it a second
            // time.
            moved->setOnExitCallback(nullptr);
            // Between leaving the old parent and joining the new one, no node lists the child, so
            // this reference carries it across the gap.
            const ge::RefPtr<ge::Node> keep(moved);
            if (isProtected) {
                from->removeProtectedChild(moved, false);
            } else {
                from->removeChild(moved, false);
            }
            to->addChild(moved);
        });
        // The handler runs in the middle of this call. When control comes back, the child already
        // hangs under another node, and the rest of the removal must not clear that new link.
        removals[i](parent, child);
        EXPECT_EQ(child->getParent(), other);
        ASSERT_EQ(other->getChildrenCount(), 1);
        // other lies above the child: it cannot go under it.
        child->addChild(other);
        EXPECT_EQ(child->getChildrenCount(), 0);
        // Drops this round's nodes, and the moved child with them, so the next removal starts from
        // an empty scene.
        scene->removeAllChildren();
    }
    scene->onExit();
}

// A tree is at most kMaxTreeDepth levels deep (its walks recurse); up to that an add walks
// neither the subtree it adds nor more than the chain above it. A chain is built to the ceiling
// top down and bottom up; one more level, or one chain under the other, is refused; a removal
// makes room again.
TEST_F(NodeTest, aTreeGrowsToItsDepthCeilingEitherWayAndNoFurther) {
    constexpr int kLevels = ge::Node::kMaxTreeDepth;
    // Counts the nodes from the given one up to its root, both included, so a single node is one
    // level.
    const auto levelsAbove = [](const ge::Node* n) {
        int levels = 1;
        for (; n->getParent(); n = n->getParent()) ++levels;
        return levels;
    };
    ge::RefPtr<ge::Node> topDown(ge::Node::create());
    ge::Node* deepest = topDown.get();
    // Starts at 1 because the root is already a level. The ten extra rounds are all refused, and
    // the pointer moves on only when the add was accepted.
    for (int i = 1; i < kLevels + 10; ++i) {
        ge::Node* next = ge::Node::create();
        deepest->addChild(next);
        if (next->getParent() == deepest) deepest = next;
    }
    EXPECT_EQ(levelsAbove(deepest), kLevels);
    ge::RefPtr<ge::Node> bottomUp(ge::Node::create());
    ge::Node* bottom = bottomUp.get();
    for (int i = 1; i < kLevels + 10; ++i) {
        ge::Node* top = ge::Node::create();
        // Here the whole chain becomes the child of one new node. The depth below the added node
        // has to count, since the new parent has nothing above it.
        top->addChild(bottomUp.get());
        // The pointer moves up to the new top, which holds the old one as its child. After a
        // refusal it stays where it was.
        if (bottomUp->getParent() == top) bottomUp = top;
    }
    EXPECT_EQ(levelsAbove(bottom), kLevels);
    // Neither goes under the other, nor under itself.
    deepest->addChild(bottomUp.get());
    bottom->addChild(topDown.get());
    bottom->addChild(bottomUp.get());
    EXPECT_EQ(bottomUp->getParent(), nullptr);
    EXPECT_EQ(topDown->getParent(), nullptr);
    // Half of one chain off: the other's top half fits under what is left.
    ge::Node* middle = deepest;
    // Climbs half the ceiling from the deepest node. With a ceiling of 10 this goes from level 10
    // to level 5, and removing the children makes level 5 the new bottom.
    for (int i = 0; i < kLevels / 2; ++i) middle = middle->getParent();
    middle->removeAllChildren();
    ge::Node* upperHalf = bottomUp.get();
    // Goes down one step less than half, as the top is already level 1. With a ceiling of 10, four
    // steps reach level 5.
    for (int i = 0; i < kLevels / 2 - 1; ++i) upperHalf = upperHalf->getChildren().at(0);
    ge::RefPtr<ge::Node> lowerHalf(upperHalf->getChildren().at(0));
    upperHalf->removeAllChildren();
    // In the example, five levels go under five, exactly the ceiling. This works only if both
    // removals have lowered the depths that the check relies on.
    middle->addChild(bottomUp.get());
    EXPECT_EQ(bottomUp->getParent(), middle);
    EXPECT_EQ(levelsAbove(upperHalf), kLevels);
}

// A tree for the searches:
//   root: item1, panel(button, item2(item3)), x9(button), abc
class EnumerateTest : public NodeTest {
protected:
    // The root stays unnamed, so its own children appear in the results with nothing before the
    // slash.
    void SetUp() override {
        NodeTest::SetUp();
        root = ge::Node::create();
        root->addChild(named("item1"));
        ge::Node* panel = named("panel");
        root->addChild(panel);
        panel->addChild(named("button"));
        ge::Node* item2 = named("item2");
        panel->addChild(item2);
        item2->addChild(named("item3"));
        ge::Node* x9 = named("x9");
        root->addChild(x9);
        x9->addChild(named("button"));
        root->addChild(named("abc"));
    }
    // Runs one search and returns what it visited, each node as its parent's name and its own. The
    // parent is needed because two nodes are called button. The callback answers true, which ends
    // the search, only at the node named by the second argument.
    std::vector<std::string> visit(const std::string& pattern, const std::string& stopAt = "") {
        std::vector<std::string> seen;
        root->enumerateChildren(pattern, [&](ge::Node* n) {
            seen.push_back(n->getParent()->getName() + "/" + n->getName());
            return !stopAt.empty() && n->getName() == stopAt;
        });
        return seen;
    }
    ge::Node* root = nullptr;
};

TEST_F(EnumerateTest, patternsMatchWholeNamesAlongPathsAndVisitDepthFirst) {
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    };
    // A leading double slash searches every level, so it finds item1, item2 and item3, where the
    // same pattern without it finds only item1. A name must match as a whole: ab does not find
    // abc, but a.* does. The form with two dots visits the buttons under the root's children, not
    // the parents of those buttons.
    const Case cases[] = {
        {"//item[0-9]", {"/item1", "panel/item2", "item2/item3"}},
        {"item[0-9]", {"/item1"}},
        {"panel/button", {"panel/button"}},
        {"button/..", {"panel/button", "x9/button"}},
        {"//button", {"panel/button", "x9/button"}},
        {"ab", {}},
        {"abc", {"/abc"}},
        {"a.*", {"/abc"}},
        {"", {}},
        {"panel/item2/item3", {"item2/item3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(visit(c.pattern), c.expected);
    }
}

// The node that stops the search is still visited. After item2 its child item3 is not reached, and
// after the first button the one under x9 is not.
TEST_F(EnumerateTest, callbackAnsweringTrueStopsTheSearch) {
    EXPECT_EQ(visit("//item[0-9]", "item2"), (std::vector<std::string>{"/item1", "panel/item2"}));
    EXPECT_EQ(visit("button/..", "button"), (std::vector<std::string>{"panel/button"}));
}

// An unclosed bracket, an unclosed group and a repeat sign with nothing before it. In the last
// pattern the first component is fine and matches, so the bad one comes second. Each must lead to
// an empty result and not to an exception.
TEST_F(EnumerateTest, invalidPatternMatchesNothing) {
    EXPECT_NO_THROW(EXPECT_TRUE(visit("item[").empty()));
    EXPECT_NO_THROW(EXPECT_TRUE(visit("//(unclosed").empty()));
    EXPECT_NO_THROW(EXPECT_TRUE(visit("panel/*bad").empty()));
}

// Each component is compiled once per search, not once per level or per node reached: a bad
// one is reported once even when a recursive search would reach every node.
TEST_F(EnumerateTest, invalidPatternIsReportedOncePerSearch) {
    for (const char* pattern : {"//(unclosed", "//panel/*bad", "item["}) {
        SCOPED_TRACE(pattern);
        // The result of the search is ignored here; only the text written to the error stream is
        // counted.
        const std::string out = captureStderr([&] { visit(pattern); });
        size_t reports = 0;
        // Each further search starts one character after the last hit, so the loop moves on and
        // ends at the last report.
        for (size_t at = out.find("invalid name pattern"); at != std::string::npos;
             at = out.find("invalid name pattern", at + 1)) {
            ++reports;
        }
        EXPECT_EQ(reports, 1u) << out;
    }
}

// Both texts are pinned as they are: the node's has no closing bracket, and the scene's writes tag
// in lower case and has one.
TEST_F(NodeTest, descriptions) {
    EXPECT_EQ(ge::Node::create()->getDescription(), "<Node | Tag = -1");
    ge::Scene* scene = ge::Scene::create();
    scene->setTag(4);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 4>");
}

TEST_F(NodeTest, luaKindLifeCycleOrder) {
    InstalledEngine engine(1);
    ge::Node* parent = ge::Node::create();
    ge::Node* a = ge::Node::create();
    ge::Node* b = ge::Node::create();
    parent->addChild(a);
    parent->addChild(b);
    std::vector<std::string> order;
    // Writes down who was told and which event value came. A node that is neither the parent nor
    // the first child is taken for the second one, which is enough in a tree of three.
    engine->onEvent = [&](const RecordedEvent& e) {
        const char* who = e.nativeObject == parent ? "parent" : e.nativeObject == a ? "a" : "b";
        order.push_back(std::string(who) + ":" + std::to_string(e.value));
    };
    parent->setOnEnterCallback([&] { order.push_back("callback"); });
    parent->onEnter();
    // The parent's own callback comes first, then the children in their order, and the parent's
    // script event last, with value 0 for entering.
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "a:0", "b:0", "parent:0"}));
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(a->isRunning());

    order.clear();
    parent->onEnterTransitionDidFinish();
    parent->onExitTransitionDidStart();
    parent->onExit();
    // Three calls give three groups: 2 for the finished entry, 3 for the started exit and 1 for
    // the exit. In each group the children come before the parent.
    EXPECT_EQ(order, (std::vector<std::string>{"a:2", "b:2", "parent:2", "a:3", "b:3", "parent:3", "a:1",
                                               "b:1", "parent:1"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(NodeTest, cleanupStopsActionsAndTimersBeforeTellingTheScriptThenTheChildren) {
    InstalledEngine engine(1);
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    parent->addChild(child);
    parent->onEnter();
    parent->runAction(EndlessAction::create());
    parent->schedule([](float) {}, 1.0f, ge::kRepeatForever, 0.0f, "timer");
    child->runAction(EndlessAction::create());
    ASSERT_EQ(child->getNumberOfRunningActions(), 1);
    ASSERT_EQ(parent->getNumberOfRunningActions(), 1);

    std::vector<std::string> order;
    // The checks sit inside the hook because they are about the moment of the event. After the
    // cleanup has returned, the order of the steps could no longer be seen.
    engine->onEvent = [&](const RecordedEvent& e) {
        if (e.nativeObject == parent) {
            order.push_back("parent:" + std::to_string(e.value));
            EXPECT_EQ(parent->getNumberOfRunningActions(), 0);
            EXPECT_FALSE(parent->isScheduled("timer"));
            EXPECT_EQ(child->getNumberOfRunningActions(), 1);  // the children come after
        } else {
            order.push_back("child:" + std::to_string(e.value));
        }
    };
    parent->cleanup();
    // Cleared before the exit at the end, whose events would otherwise run these checks again.
    engine->onEvent = nullptr;
    // Cleanup has the value 4 and goes from the parent to the child, the opposite of the enter and
    // exit events.
    EXPECT_EQ(order, (std::vector<std::string>{"parent:4", "child:4"}));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0);
    // Cleaning up neither stops the node from running nor takes its children away.
    EXPECT_TRUE(parent->isRunning());
    EXPECT_EQ(child->getParent(), parent);
    parent->onExit();
}

// With a kind 2 engine an answer of 1 means that the script has handled the event. The native
// enter is then left out as a whole: nobody runs, and the child is not told, so a single event is
// recorded.
TEST_F(NodeTest, kindTwoEngineCanTakeTheEnterOver) {
    InstalledEngine engine(2);
    engine->sendEventResult = 1;
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    parent->addChild(child);
    parent->onEnter();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].value, ge::kNodeOnEnter);
}

TEST_F(NodeTest, childAddedUnderARunningParentEntersAtOnce) {
    ge::Node* parent = ge::Node::create();
    parent->onEnter();
    ge::Node* child = ge::Node::create();
    bool finished = false;
    child->setonEnterTransitionDidFinishCallback([&] { finished = true; });
    // Adding under a running parent enters the child within this call. The transition callback has
    // to wait, as the parent has not had its own yet.
    parent->addChild(child);
    EXPECT_TRUE(child->isRunning());
    EXPECT_FALSE(finished);  // the parent's transition has not finished
    parent->onEnterTransitionDidFinish();
    EXPECT_TRUE(finished);
    ge::Node* late = ge::Node::create();
    bool lateFinished = false;
    late->setonEnterTransitionDidFinishCallback([&] { lateFinished = true; });
    // The parent's transition is over by now, so a late child gets both steps within the add.
    parent->addChild(late);
    EXPECT_TRUE(lateFinished);
    parent->onExit();
}

TEST_F(NodeTest, removingWithAndWithoutCleanup) {
    ge::Node* parent = ge::Node::create();
    parent->onEnter();
    ge::Node* kept = ge::Node::create();
    ge::Node* cleaned = ge::Node::create();
    parent->addChild(kept);
    parent->addChild(cleaned);
    // The test keeps its own count on both nodes, as it goes on using them after they have left
    // the parent. The counts are given back at the end.
    kept->retain();
    cleaned->retain();
    kept->runAction(EndlessAction::create());
    cleaned->runAction(EndlessAction::create());
    std::vector<std::string> exits;
    kept->setOnExitCallback([&] { exits.push_back("kept"); });
    cleaned->setOnExitCallback([&] { exits.push_back("cleaned"); });

    // Both removals call the exit handler. Without cleanup the action stays with the node, while
    // the default form removes it, which the action counts below tell apart.
    parent->removeChild(kept, false);
    parent->removeChild(cleaned);
    EXPECT_EQ(exits, (std::vector<std::string>{"kept", "cleaned"}));
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0);
    EXPECT_EQ(parent->getChildrenCount(), 0);

    parent->removeChild(kept);  // not a child: nothing
    parent->addChild(kept);
    // A node removed without cleanup can be added again and runs at once, as its parent is still
    // running.
    EXPECT_TRUE(kept->isRunning());
    kept->removeFromParent();
    parent->onExit();
    kept->release();
    cleaned->release();
}

TEST_F(NodeTest, removeByTagNameAndAll) {
    ge::Node* parent = ge::Node::create();
    parent->addChild(named("a"), 0, 1);
    parent->addChild(named("b"), 0, std::string("b"));
    parent->addChild(named("c"));
    parent->removeChildByTag(1);
    // No child has this tag, so nothing happens, and the same holds for the unknown name below.
    parent->removeChildByTag(42);
    parent->removeChildByName("b");
    parent->removeChildByName("zz");
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"c"}));
    ge::Node* c = parent->getChildren().at(0);
    c->retain();
    // Taken while the parent still holds its reference, so exactly one count must go when the
    // children are removed.
    const uint32_t held = c->getReferenceCount();
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0);
    EXPECT_EQ(c->getParent(), nullptr);
    EXPECT_EQ(c->getReferenceCount(), held - 1);
    c->release();
}

TEST_F(NodeTest, runningStateDrivesTimersAndActions) {
    ge::Node* node = ge::Node::create();
    int fired = 0;
    // An interval of 0 fires on every update once the timer has started.
    node->schedule([&](float) { fired++; }, 0.0f, ge::kRepeatForever, 0.0f, "t");
    EndlessAction* action = EndlessAction::create();
    node->runAction(action);
    ge::Scheduler* scheduler = ge::Director::getInstance()->getScheduler();
    scheduler->update(0.1f);
    EXPECT_EQ(fired, 0);  // registered while not running: paused
    EXPECT_EQ(action->steps, 0);
    node->onEnter();
    scheduler->update(0.1f);  // a timer's first update only starts it
    scheduler->update(0.1f);
    EXPECT_EQ(fired, 1);
    // The action steps on both updates, while the timer spends the first one on starting. Two
    // updates therefore give two steps but only one firing.
    EXPECT_EQ(action->steps, 2);
    node->onExit();
    scheduler->update(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(action->steps, 2);
    // Leaving only pauses the timer. It is removed here because its closure refers to a local
    // variable of this test.
    node->cleanup();
}

TEST_F(NodeTest, scriptUpdateSendsScheduleEventsAndReleasesItsHandler) {
    InstalledEngine engine(1);
    ge::Node* node = ge::Node::create();
    node->onEnter();
    // 77 stands for a handler id known to the script engine. The node has to send it with every
    // update and give it back when the update is unscheduled.
    node->scheduleUpdateWithPriorityLua(77, 0);
    // Entering the node has already sent an event, which would spoil the count of one below.
    engine->events.clear();
    ge::Director::getInstance()->getScheduler()->update(0.25f);
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].type, ge::kScheduleEvent);
    EXPECT_EQ(engine->events[0].value, 77);
    EXPECT_FLOAT_EQ(engine->events[0].elapsed, 0.25f);
    node->unscheduleUpdate();
    // The engine must be told exactly once that the handler is no longer needed, and the node then
    // forgets the id.
    EXPECT_EQ(engine->releasedHandlers, (std::vector<int32_t>{77}));
    EXPECT_EQ(node->getUpdateScriptHandler(), 0);
    node->onExit();
}

TEST_F(NodeTest, droppedNodeLeavesNoTimerBehind) {
    ge::Node* parent = ge::Node::create();
    // The pool is cleared in the middle of the test, so the parent needs a count of its own to
    // survive that.
    parent->retain();
    parent->onEnter();
    ge::Node* child = ge::Node::create();
    parent->addChild(child);
    int fired = 0;
    child->schedule([&](float) { fired++; }, 0.0f, ge::kRepeatForever, 0.0f, "t");
    child->scheduleUpdate();
    parent->removeChild(child, false);  // no cleanup: the timers stay, paused
    clearPool();                        // last reference gone
    // The child is gone, so this update must find neither its timer nor its update entry. An entry
    // left behind would lead to a freed node.
    ge::Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_EQ(fired, 0);
    parent->onExit();
    parent->release();
}

TEST_F(NodeTest, userObjectIsRetainedAndReplaced) {
    ge::Node* node = ge::Node::create();
    ge::Node* a = ge::Node::create();
    ge::Node* b = ge::Node::create();
    // Each object starts with the one count of the pool. Setting it adds one, and replacing it or
    // setting null takes that one away again.
    node->setUserObject(a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    node->setUserObject(b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    node->setUserObject(nullptr);
    EXPECT_EQ(b->getReferenceCount(), 1u);
}

TEST_F(NodeTest, listenersFollowTheNodeRunningState) {
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    ge::Node* node = ge::Node::create();
    int heard = 0;
    auto* listener = ge::EventListenerCustom::create("ping", [&](ge::EventCustom*) { heard++; });
    // The listener is tied to the node, so whether it hears anything depends on the node running.
    // It is added once and not touched again between the three dispatches.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, 0);  // the node is not running
    node->onEnter();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, 1);
    node->onExit();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, 1);
    node->onEnter();
    node->onExit();
    node->cleanup();
}

TEST_F(NodeTest, visitDrawsNegativeChildrenFirst) {
    std::vector<std::string> drawn;
    // Writes its name down when drawn and ignores the renderer, which is why the visit below can
    // pass null for it.
    struct DrawNode : ge::Node {
        DrawNode(std::vector<std::string>* out, const char* n) : out(out) { setName(n); }
        void draw(ge::Renderer*, const ge::Mat4&, uint32_t) override { out->push_back(getName()); }
        std::vector<std::string>* out;
    };
    auto* parent = new DrawNode(&drawn, "parent");
    parent->autorelease();
    auto add = [&](const char* n, int32_t z) {
        auto* c = new DrawNode(&drawn, n);
        c->autorelease();
        parent->addChild(c, z);
        return c;
    };
    // Added out of order and never sorted by the test, so the visit has to sort the children
    // itself.
    add("front", 1);
    add("back", -1);
    add("zero", 0);
    DrawNode* hidden = add("hidden", 2);
    hidden->setVisible(false);
    parent->visit(nullptr, ge::Mat4::IDENTITY, 0);
    // The child below zero is drawn before its parent, the one at zero and the one above it after.
    // The hidden child is left out altogether.
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "parent", "zero", "front"}));
}

TEST_F(NodeTest, opacityCascadesToChildren) {
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    // 128 times 128 over 255 is 64.25, cut to 64. With the cascade off again, the child shows its
    // own 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

} // namespace
