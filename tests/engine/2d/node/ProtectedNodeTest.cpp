// ge::ProtectedNode: interleaved draw order, the split between ordinary and protected children,
// camera masks, cascade, life cycle, physics bodies and refused children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Camera.h"
#include "2d/node/ProtectedNode.h"
#include "2d/node/Scene.h"
#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

using namespace getest;

namespace {

// Checks that a node can hold a second, protected list of children which draws, enters, exits and
// takes colour with it but stays out of the ordinary child list. The tracing nodes append their
// names and life cycle events to one static vector returned here. The fixture empties it around
// each test, and visitRoot empties it before each visit, so an expected list covers a single
// visit. Tests that call onEnter, onExit or cleanup directly clear the trace themselves between
// steps.
std::vector<std::string>& protectedDrawTrace() {
    static std::vector<std::string> trace;
    return trace;
}

class ProtectedTraceNode : public ge::Node {
public:
    // The name doubles as the trace entry, so it must be unique within a test for the order to be
    // readable.
    static ProtectedTraceNode* create(const std::string& name) {
        auto* node = new ProtectedTraceNode();
        node->setName(name);
        node->autorelease();
        return node;
    }
    void draw(ge::Renderer*, const ge::Mat4&, uint32_t) override { protectedDrawTrace().push_back(getName()); }
    // The three life cycle overrides call the base first and record afterwards, so an entry means
    // the base step has finished. The prefix keeps these entries apart from draws, which record
    // the bare name.
    void onEnter() override {
        ge::Node::onEnter();
        protectedDrawTrace().push_back("enter " + getName());
    }
    void onExit() override {
        ge::Node::onExit();
        protectedDrawTrace().push_back("exit " + getName());
    }
    void cleanup() override {
        ge::Node::cleanup();
        protectedDrawTrace().push_back("cleanup " + getName());
    }
};

// Draws as "self", the marker in the expected lists that separates children drawn behind the node
// from those in front. Life cycle events are not recorded for it.
class ProtectedTraceHolder : public ge::ProtectedNode {
public:
    static ProtectedTraceHolder* create() {
        auto* node = new ProtectedTraceHolder();
        node->setName("self");
        node->autorelease();
        return node;
    }
    void draw(ge::Renderer*, const ge::Mat4&, uint32_t) override { protectedDrawTrace().push_back(getName()); }
};

class ProtectedNodeTest : public DirectorTestBase {
protected:
    // The trace is static and outlives a test, so it is emptied before the test and again in
    // TearDown.
    void SetUp() override {
        DirectorTestBase::SetUp();
        protectedDrawTrace().clear();
    }
    void TearDown() override {
        ge::Camera::setVisitingCamera(nullptr);
        protectedDrawTrace().clear();
        DirectorTestBase::TearDown();
    }
    // The renderer is null, which the tracing nodes allow because their draw ignores it. The dirty
    // flag is passed in as if an ancestor had moved.
    static void visitRoot(ge::Node* node) {
        protectedDrawTrace().clear();
        node->visit(nullptr, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
    }
};

struct ProtectedChildEntry {
    // Selects the list: true goes through addProtectedChild, false through addChild.
    bool isProtected;
    int32_t z;
    const char* name;
};

struct ProtectedOrderCase {
    const char* label;
    std::vector<ProtectedChildEntry> children;
    std::vector<std::string> expected;
};

// The two lists are not merged into one z order. Negative ordinary children come first, then
// negative protected ones, the node itself, the other protected ones and the other ordinary ones.
// In "mixed", p5 is therefore drawn before o0 although 5 is greater than 0, and o-1 before p-5.
// Within one list the order is z, then arrival, as b and c show with their shared 2.
TEST_F(ProtectedNodeTest, visitInterleavesOrdinaryAndProtectedChildrenByZOrder) {
    const std::vector<ProtectedOrderCase> cases = {
        {"mixed",
         {{false, 0, "o0"}, {true, 5, "p5"}, {false, -1, "o-1"}, {true, -5, "p-5"}},
         {"o-1", "p-5", "self", "p5", "o0"}},
        {"protected only", {{true, 2, "b"}, {true, -3, "a"}, {true, 2, "c"}}, {"a", "self", "b", "c"}},
        {"ordinary only", {{false, 1, "y"}, {false, -1, "x"}}, {"x", "self", "y"}},
        {"none", {}, {"self"}},
        {"zero draws after the node", {{true, 0, "p0"}, {false, 0, "o0"}}, {"self", "p0", "o0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ProtectedTraceHolder* holder = ProtectedTraceHolder::create();
        for (const auto& entry : c.children) {
            ge::Node* child = ProtectedTraceNode::create(entry.name);
            if (entry.isProtected) {
                holder->addProtectedChild(child, entry.z);
            } else {
                holder->addChild(child, entry.z);
            }
        }
        visitRoot(holder);
        EXPECT_EQ(protectedDrawTrace(), c.expected);
    }
}

TEST_F(ProtectedNodeTest, reorderedProtectedChildIsResortedAtTheNextVisitAndStampedNewest) {
    ProtectedTraceHolder* holder = ProtectedTraceHolder::create();
    ge::Node* a = ProtectedTraceNode::create("a");
    ge::Node* b = ProtectedTraceNode::create("b");
    ge::Node* ordinary = ProtectedTraceNode::create("o");
    holder->addProtectedChild(a, 1);
    holder->addProtectedChild(b, 2);
    holder->addChild(ordinary, 3);
    visitRoot(holder);
    EXPECT_EQ(protectedDrawTrace(), (std::vector<std::string>{"self", "a", "b", "o"}));

    // Now a and b share z 2. Reordering gives a a newer arrival number, so it moves behind b in
    // the sequence even though it was added first. The number is also above that of the ordinary
    // child, so both lists are stamped from a common count.
    holder->reorderProtectedChild(a, 2);
    EXPECT_GT(a->getOrderOfArrival(), b->getOrderOfArrival());
    EXPECT_GT(a->getOrderOfArrival(), ordinary->getOrderOfArrival());
    visitRoot(holder);
    EXPECT_EQ(protectedDrawTrace(), (std::vector<std::string>{"self", "b", "a", "o"}));

    // A negative z moves b across the node itself, so it is now drawn before "self".
    holder->reorderProtectedChild(b, -1);
    visitRoot(holder);
    EXPECT_EQ(protectedDrawTrace(), (std::vector<std::string>{"b", "self", "a", "o"}));
}

TEST_F(ProtectedNodeTest, protectedChildrenStayApartFromOrdinaryChildren) {
    ge::ProtectedNode* holder = ge::ProtectedNode::create();
    ge::Node* frame = ge::Node::create();
    ge::Node* label = ge::Node::create();
    holder->addProtectedChild(frame, 0, 7);
    holder->addProtectedChild(label, 1, 8);
    // The protected children have the holder as parent, yet the ordinary list and the ordinary tag
    // lookup do not see them. Code that walks getChildren alone will miss them.
    EXPECT_TRUE(holder->getChildren().empty());
    EXPECT_EQ(holder->getChildByTag(7), nullptr);
    EXPECT_EQ(frame->getParent(), holder);
    EXPECT_EQ(holder->getProtectedChildByTag(8), label);
    EXPECT_EQ(holder->getProtectedChildByTag(9), nullptr);

    holder->addChild(ge::Node::create());
    // Clears the ordinary list only. Both protected children stay, with their parent link intact.
    holder->removeAllChildren();
    EXPECT_TRUE(holder->getChildren().empty());
    ASSERT_EQ(holder->getProtectedChildren().size(), 2u);
    EXPECT_EQ(label->getParent(), holder);

    // An ordinary child is no protected child: removing it through the protected list does nothing.
    ge::Node* ordinary = ge::Node::create();
    holder->addChild(ordinary);
    holder->removeProtectedChild(ordinary);
    EXPECT_EQ(ordinary->getParent(), holder);

    // Tag 7 belongs to frame, so label is the one left. Removal also clears the parent pointer of
    // the removed child.
    holder->removeProtectedChildByTag(7);
    EXPECT_EQ(frame->getParent(), nullptr);
    EXPECT_EQ(holder->getProtectedChildren().size(), 1u);
    holder->removeAllProtectedChildren();
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_TRUE(holder->getProtectedChildren().empty());
}

// The holder's mask is tested against camera flag 2: 1 & 2 is 0 and nothing is drawn, while 2 & 2
// and 3 & 2 are both 2 and everything is. A plain node with a mismatched mask still lets its
// children draw, so the two node types differ here.
TEST_F(ProtectedNodeTest, cameraMaskMismatchSkipsTheWholeSubtree) {
    ge::Camera* camera = ge::Camera::create();
    camera->setCameraFlag(2);
    struct MaskCase {
        uint16_t mask;
        std::vector<std::string> expected;
    };
    const std::vector<MaskCase> cases = {
        {1, {}},
        {2, {"o-1", "self", "p1"}},
        {3, {"o-1", "self", "p1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        ProtectedTraceHolder* holder = ProtectedTraceHolder::create();
        holder->addChild(ProtectedTraceNode::create("o-1"), -1);
        holder->addProtectedChild(ProtectedTraceNode::create("p1"), 1);
        // The children keep a mask the camera sees: only the holder's own mask decides.
        holder->setCameraMask(c.mask, false);
        for (ge::Node* child : holder->getChildren()) child->setCameraMask(2, false);
        for (ge::Node* child : holder->getProtectedChildren()) child->setCameraMask(2, false);
        ge::Camera::setVisitingCamera(camera);
        visitRoot(holder);
        ge::Camera::setVisitingCamera(nullptr);
        EXPECT_EQ(protectedDrawTrace(), c.expected);
    }
}

TEST_F(ProtectedNodeTest, protectedChildrenFollowOpacityAndColourWithoutCascade) {
    ge::ProtectedNode* holder = ge::ProtectedNode::create();
    ge::Node* part = ge::Node::create();
    ge::Node* ordinary = ge::Node::create();
    holder->addProtectedChild(part);
    holder->addChild(ordinary);
    // The rest relies on the cascade being off at the start; otherwise the ordinary child would
    // change as well and the comparison would show nothing.
    ASSERT_FALSE(holder->isCascadeOpacityEnabled());

    holder->setOpacity(100);
    EXPECT_EQ(part->getDisplayedOpacity(), 100);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);

    // Colour behaves like opacity: the protected child takes it over at once, the ordinary one
    // stays white.
    holder->setColor(ge::Color3B(255, 0, 128));
    EXPECT_EQ(part->getDisplayedColor(), ge::Color3B(255, 0, 128));
    EXPECT_EQ(ordinary->getDisplayedColor(), ge::Color3B::WHITE);

    holder->setCascadeOpacityEnabled(true);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 100);
    // Switching the cascade off returns the displayed opacity of both kinds of children to 255,
    // although the holder's own opacity was set to 100 and is not set again.
    holder->setCascadeOpacityEnabled(false);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);
    EXPECT_EQ(part->getDisplayedOpacity(), 255);
}

TEST_F(ProtectedNodeTest, protectedChildrenEnterAndLeaveWithTheirNode) {
    ge::ProtectedNode* holder = ge::ProtectedNode::create();
    ge::Node* early = ProtectedTraceNode::create("early");
    // The holder is not running yet, so adding a child sends no enter event.
    holder->addProtectedChild(early);
    EXPECT_TRUE(protectedDrawTrace().empty());

    holder->onEnter();
    EXPECT_TRUE(early->isRunning());
    ge::Node* late = ProtectedTraceNode::create("late");
    // The holder is already running, so a child added now enters during the call and does not wait
    // for a later onEnter.
    holder->addProtectedChild(late);
    EXPECT_TRUE(late->isRunning());

    protectedDrawTrace().clear();
    // With false as the second argument the child exits but is not cleaned up, so there is no
    // "cleanup late" entry.
    holder->removeProtectedChild(late, false);
    EXPECT_EQ(protectedDrawTrace(), (std::vector<std::string>{"exit late"}));

    protectedDrawTrace().clear();
    // Both calls are passed on to the protected child that is still held. The removed one no
    // longer appears in the trace.
    holder->onExit();
    holder->cleanup();
    EXPECT_FALSE(early->isRunning());
    EXPECT_EQ(protectedDrawTrace(), (std::vector<std::string>{"exit early", "cleanup early"}));
}

TEST_F(ProtectedNodeTest, protectedChildJoinsThePhysicsWorldAndOnlyItsOwnBodyLeaves) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    // Stops the test before the scene pointer is used, since the steps below cannot run without a
    // physics scene.
    ASSERT_NE(scene, nullptr);
    ge::Node* plain = ge::Node::create();
    ge::ProtectedNode* holder = ge::ProtectedNode::create();
    scene->addChild(plain);
    // The holder sits two levels below the scene, so the world has to be found through its
    // ancestors and not just through a direct parent.
    plain->addChild(holder);

    ge::Node* part = ge::Node::create();
    ge::Node* inner = ge::Node::create();
    ge::PhysicsBody* partBody = ge::PhysicsBody::create();
    ge::PhysicsBody* innerBody = ge::PhysicsBody::create();
    part->setPhysicsBody(partBody);
    inner->setPhysicsBody(innerBody);
    // The inner body hangs one level below the protected child. Adding that child must therefore
    // bring in the bodies of its whole subtree.
    part->addChild(inner);
    holder->addProtectedChild(part);
    EXPECT_TRUE(scene->getPhysicsWorld()->getAllBodies().contains(partBody));
    EXPECT_TRUE(scene->getPhysicsWorld()->getAllBodies().contains(innerBody));

    // Removal is not the mirror of adding: it takes out the body of the removed child alone, and
    // the body of its descendant stays in the world.
    holder->removeProtectedChild(part);
    EXPECT_FALSE(scene->getPhysicsWorld()->getAllBodies().contains(partBody));
    EXPECT_TRUE(scene->getPhysicsWorld()->getAllBodies().contains(innerBody));
}

TEST_F(ProtectedNodeTest, refusesChildrenThatWouldBreakTheTree) {
    ge::ProtectedNode* holder = ge::ProtectedNode::create();
    ge::ProtectedNode* inner = ge::ProtectedNode::create();
    holder->addProtectedChild(inner);
    ge::Node* owned = ge::Node::create();
    // Nothing here keeps a pointer to this node; it only serves to give owned a parent.
    ge::Node::create()->addChild(owned);

    struct RefusedCase {
        const char* label;
        ge::ProtectedNode* target;
        ge::Node* child;
    };
    const std::vector<RefusedCase> cases = {
        {"null", holder, nullptr},
        {"already parented", holder, owned},
        {"itself", holder, holder},
        {"an ancestor", inner, holder},
    };
    // The three overloads are tried for each row, as each must refuse on its own. The holder has
    // no parent, so the rows "itself" and "an ancestor" cannot be refused for being parented;
    // accepting them would close a cycle in the tree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t before = c.target->getProtectedChildren().size();
        c.target->addProtectedChild(c.child);
        c.target->addProtectedChild(c.child, 3);
        c.target->addProtectedChild(c.child, 3, 4);
        EXPECT_EQ(c.target->getProtectedChildren().size(), before);
    }
    // A refused call must not change the parent links either, so a new parent may be written only
    // once the checks have passed.
    EXPECT_EQ(holder->getParent(), nullptr);
    EXPECT_EQ(inner->getParent(), holder);
}

} // namespace
