// Components: names in the container, attach and detach, the per-frame step through the node,
// and the script events of a kind 2 engine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/node/Component.h"
#include "2d/node/ComponentContainer.h"
#include "2d/node/Node.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/FakeScriptEngine.h"

using namespace getest;

namespace {

// These tests attach counting components to a node and check what the node and its container do
// with them. A component made by createNamed enters through addComponent, is stepped through the
// node's update and leaves through removeComponent or removeAllComponents, while its public
// counters record each call. The last two tests install a FakeScriptEngine in the shared
// ScriptEngineManager instead and read the events it recorded. Because that manager is shared
// state, TearDown takes the engine out before the base fixture shuts down.
class ComponentTest : public DirectorTestBase {
protected:
    void TearDown() override {
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        DirectorTestBase::TearDown();
    }
};

// Counts its calls and runs an optional hook from update.
class CountingComponent : public ge::Component {
public:
    // The reference from new is handed to the autorelease pool, so the caller owns nothing. A test
    // that compares reference counts or needs the component for longer must retain it itself.
    static CountingComponent* createNamed(const std::string& name) {
        auto* c = new CountingComponent();
        c->init();
        c->setName(name);
        c->autorelease();
        return c;
    }
    void onEnter() override {
        enters++;
        ge::Component::onEnter();
    }
    void onExit() override {
        exits++;
        ge::Component::onExit();
    }
    void update(float delta) override {
        updates++;
        // The step is counted before the hook runs, so a hook that changes the container cannot
        // hide it. The hook is optional, and calling an empty std::function would throw.
        if (onUpdate) onUpdate();
        ge::Component::update(delta);
    }
    int enters = 0;
    int exits = 0;
    int updates = 0;
    std::function<void()> onUpdate;
};

// A refused add must leave the component untouched, so second has no owner and never saw onEnter.
// The empty string is an ordinary key here: the first unnamed component gets in and the next one
// is a duplicate.
TEST_F(ComponentTest, namesAreUniqueIncludingTheEmptyOne) {
    ge::Node* node = ge::Node::create();
    auto* first = CountingComponent::createNamed("physics");
    auto* second = CountingComponent::createNamed("physics");
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(node->getComponent("physics"), first);
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(second->enters, 0);

    auto* unnamed = CountingComponent::createNamed("");
    auto* unnamedToo = CountingComponent::createNamed("");
    EXPECT_TRUE(node->addComponent(unnamed));
    EXPECT_FALSE(node->addComponent(unnamedToo));
    EXPECT_EQ(node->getComponent(""), unnamed);
}

TEST_F(ComponentTest, addEntersAndRemoveExitsAndDetaches) {
    ge::Node* node = ge::Node::create();
    auto* c = CountingComponent::createNamed("a");
    // This reference keeps c alive after the node lets go, so its counters can still be read. The
    // counts are compared with before, so the pool's pending reference does not matter: adding
    // gives one more, removing takes it back.
    c->retain();
    const uint32_t before = c->getReferenceCount();
    ASSERT_TRUE(node->addComponent(c));
    EXPECT_EQ(c->getOwner(), node);
    EXPECT_EQ(c->enters, 1);
    EXPECT_EQ(c->getReferenceCount(), before + 1);
    EXPECT_TRUE(node->removeComponent("a"));
    EXPECT_EQ(c->exits, 1);
    EXPECT_EQ(c->getOwner(), nullptr);
    EXPECT_EQ(c->getReferenceCount(), before);
    // The name left the container with the first removal, so a second removal finds nothing and
    // answers false.
    EXPECT_FALSE(node->removeComponent("a"));
    c->release();
}

// The answer for an absent component depends on the container. Without a map, removal answers
// false by name and by pointer alike; once something is held, removing a stranger by pointer
// answers true, yet neither calls its onExit nor disturbs the held component.
TEST_F(ComponentTest, removeByComponentAnswersTrueWhenAbsentAndFalseWithoutAMap) {
    ge::ComponentContainer empty(nullptr);
    auto* stranger = CountingComponent::createNamed("x");
    EXPECT_FALSE(empty.remove(stranger));
    EXPECT_FALSE(empty.remove("x"));
    EXPECT_TRUE(empty.isEmpty());

    ge::Node* node = ge::Node::create();
    EXPECT_FALSE(node->removeComponent(stranger));  // no container at all
    auto* held = CountingComponent::createNamed("held");
    node->addComponent(held);
    EXPECT_TRUE(node->removeComponent(stranger));
    EXPECT_EQ(node->getComponent("held"), held);
    EXPECT_EQ(stranger->exits, 0);
    EXPECT_TRUE(node->removeComponent(held));
    EXPECT_EQ(held->exits, 1);
}

TEST_F(ComponentTest, componentsStepOnlyWhileTheOwnerUpdatesAndDisabledOnesToo) {
    ge::Node* node = ge::Node::create();
    // The node is entered by hand, without a scene, and needs the matching onExit at the end of
    // the test.
    node->onEnter();
    auto* enabled = CountingComponent::createNamed("on");
    auto* disabled = CountingComponent::createNamed("off");
    // Being disabled does not keep a component from being stepped: after the first scheduled tick
    // both counters stand at 1.
    disabled->setEnabled(false);
    node->addComponent(enabled);
    node->addComponent(disabled);

    ge::Scheduler* scheduler = ge::Director::getInstance()->getScheduler();
    scheduler->update(0.016f);
    EXPECT_EQ(enabled->updates, 0);  // adding does not register the update

    node->scheduleUpdate();
    scheduler->update(0.016f);
    EXPECT_EQ(enabled->updates, 1);
    EXPECT_EQ(disabled->updates, 1);

    node->removeAllComponents();
    EXPECT_EQ(enabled->exits, 1);
    EXPECT_EQ(disabled->exits, 1);
    EXPECT_EQ(enabled->getOwner(), nullptr);
    // The owner's update is gone: a component added afterwards is not stepped.
    auto* later = CountingComponent::createNamed("later");
    node->addComponent(later);
    scheduler->update(0.016f);
    EXPECT_EQ(later->updates, 0);
    node->onExit();
}

// The outcome depends on which component is stepped first. If adder leads, it drops victim and
// adds new0, then new1 on the second step; if victim leads, it drops adder. The last check is an
// "or" because either one, or both, may be gone.
TEST_F(ComponentTest, componentThatChangesTheContainerWhileSteppedIsSafe) {
    ge::Node* node = ge::Node::create();
    auto* adder = CountingComponent::createNamed("adder");
    auto* victim = CountingComponent::createNamed("victim");
    node->addComponent(adder);
    node->addComponent(victim);
    int added = 0;
    adder->onUpdate = [&] {
        node->removeComponent("victim");
        // The counter gives each new component its own name (new0, new1), since a repeated name
        // would be refused.
        node->addComponent(CountingComponent::createNamed("new" + std::to_string(added++)));
    };
    victim->onUpdate = [&] { node->removeComponent("adder"); };
    node->update(0.1f);
    node->update(0.1f);
    // Whatever order the map walks in, nothing freed was stepped and the tree is consistent.
    EXPECT_GE(adder->updates + victim->updates, 1);
    EXPECT_EQ(node->getComponent("victim") == nullptr || node->getComponent("adder") == nullptr, true);
}

// Each case runs one component through enter, update and exit. Kind 1 must record no component
// events, and kind 2 must record exactly three, in that order.
TEST_F(ComponentTest, scriptEventsReachOnlyAKindTwoEngine) {
    struct Case {
        int32_t kind;
        size_t events;
    } cases[] = {{1, 0}, {2, 3}};
    for (const Case& c : cases) {
        auto* engine = new FakeScriptEngine(c.kind);
        ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        ge::Node* node = ge::Node::create();
        ge::Component* component = ge::Component::create();
        component->setName("scripted");
        node->addComponent(component);
        // The component is stepped directly, so the case needs neither a scheduler nor a running
        // node.
        component->update(0.5f);
        node->removeComponent(component);
        std::vector<int32_t> actions;
        for (const RecordedEvent& e : engine->events) {
            // Other event types are skipped, so the count covers component events alone, whatever
            // else was recorded.
            if (e.type != ge::kComponentEvent) continue;
            EXPECT_EQ(e.nativeObject, component);
            actions.push_back(e.value);
        }
        EXPECT_EQ(actions.size(), c.events) << "kind " << c.kind;
        if (c.kind == 2) {
            EXPECT_EQ(actions, (std::vector<int32_t>{ge::kComponentOnEnter, ge::kComponentOnUpdate,
                                                     ge::kComponentOnExit}));
        }
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    }
}

// The flag works once: with calledFromScript set, the first onEnter sends nothing and resets it,
// so the second onEnter sends the single event counted at the end.
TEST_F(ComponentTest, aCallFromTheScriptSendsNoEventAndClearsTheReport) {
    auto* engine = new FakeScriptEngine(2);
    ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    ge::Component* component = ge::Component::create();
    engine->calledFromScript = true;
    component->onEnter();
    EXPECT_TRUE(engine->events.empty());
    EXPECT_FALSE(engine->calledFromScript);
    component->onEnter();
    EXPECT_EQ(engine->events.size(), 1u);
}

} // namespace
