// Script engine manager: installation, destruction notices, node-event senders, handler entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "engine/base/FakeScriptEngine.h"

namespace {

// Drives the script engine manager and the objects that report to it, using a fake engine that
// records what it is told. Most tests install a fake through InstalledEngine, make one call on the
// manager, a timer or a counted object, then read the fake's recorded events, forgotten objects or
// released handlers. The manager is one shared instance, so tests that need it without an engine
// first remove the engine or destroy the manager.
struct Plain : ge::Ref {};

// Only the address matters: the storage is an int, so a sender may pass this pointer on or compare
// it, but reading through it as a node would be invalid.
ge::Node* fakeNode(int* storage) { return reinterpret_cast<ge::Node*>(storage); }

TEST(ScriptEngineManager, installingTheSameEngineKeepsItADifferentOneDeletesTheFirst) {
    bool firstDeleted = false, secondDeleted = false;
    auto* first = new getest::FakeScriptEngine(1, &firstDeleted);
    auto* second = new getest::FakeScriptEngine(1, &secondDeleted);
    auto* manager = ge::ScriptEngineManager::getInstance();
    manager->setScriptEngine(first);
    // Deleting the old engine on every install would leave the manager holding a dangling pointer
    // here, since old and new are the same object.
    manager->setScriptEngine(first);
    manager->setScriptEngine(first);
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(manager->getScriptEngine(), first);
    manager->setScriptEngine(second);
    // The flag lives outside the engine, so it can still be read once the engine is gone.
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(manager->getScriptEngine(), second);
    ge::ScriptEngineManager::destroyInstance();
    EXPECT_TRUE(secondDeleted);
    // Asked before getInstance(), which has to supply a manager again after the old one was
    // destroyed; that new one starts without an engine.
    EXPECT_EQ(ge::ScriptEngineManager::getInstalledEngine(), nullptr);
    EXPECT_EQ(ge::ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
}

// One row: the engine's kind, the object's script id, and whether its destruction must be
// reported.
struct DestructionCase {
    const char* name;
    int32_t kind;
    int32_t scriptId;
    bool forgotten;
};

class DestructionNotice : public testing::TestWithParam<DestructionCase> {};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of the type;
// failures then show the row's name instead of raw bytes.
void PrintTo(const DestructionCase& c, std::ostream* os) { *os << c.name; }

TEST_P(DestructionNotice, engineHearsAboutTheObjectsItMustForget) {
    const DestructionCase& c = GetParam();
    getest::InstalledEngine engine(c.kind);
    auto* object = new Plain();
    object->scriptId = c.scriptId;
    // Drops the only reference, so the destructor and its notice run inside this call; the script
    // id has to be set before it.
    object->release();
    if (c.forgotten) {
        // Stops the test on a wrong count, so the index below can't read an empty vector.
        ASSERT_EQ(engine->forgotten.size(), 1u);
        EXPECT_EQ(engine->forgotten[0], object);  // compared, never dereferenced
    } else {
        EXPECT_TRUE(engine->forgotten.empty());
    }
}

// Kind 1 hears only of objects with a nonzero script id: 17 is reported, 0 is not. Kind 2 hears of
// both 0 and 3.
INSTANTIATE_TEST_SUITE_P(ScriptEngineManager, DestructionNotice,
                         testing::Values(DestructionCase{"kindOneUnseenObject", 1, 0, false},
                                         DestructionCase{"kindOneScriptObject", 1, 17, true},
                                         DestructionCase{"kindTwoUnseenObject", 2, 0, true},
                                         DestructionCase{"kindTwoScriptObject", 2, 3, true},
                                         DestructionCase{"kindZeroUnseenObject", 0, 0, false}),
                         [](const testing::TestParamInfo<DestructionCase>& info) {
                             // gtest allows only letters, digits and underscores in these suffixes
                             // and needs them unique, which limits the row names above.
                             return std::string(info.param.name);
                         });

TEST(ScriptEngineManager, objectsDyingWithoutAnEngineOrAfterShutdownMakeNoCalls) {
    ge::ScriptEngineManager::destroyInstance();
    auto* object = new Plain();
    // A nonzero id is the case an installed engine of kind 1 or 2 would be told about.
    object->scriptId = 4;
    object->release();  // no engine, no manager: nothing to tell, and no manager is made
    EXPECT_EQ(ge::ScriptEngineManager::getInstalledEngine(), nullptr);
}

TEST(ScriptEngineManager, sendNodeEventToLuaSendsTypeZeroWithTheAction) {
    getest::InstalledEngine engine;
    int node = 0;
    ge::ScriptEngineManager::sendNodeEventToLua(fakeNode(&node), ge::kNodeOnExit);
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].type, ge::kNodeEvent);
    EXPECT_EQ(engine->events[0].nativeObject, &node);
    EXPECT_EQ(engine->events[0].value, ge::kNodeOnExit);
}

// One row: the engine's state before the call, which sender is used, and the answer, event count
// and flag expected after it.
struct NodeEventCase {
    const char* name;
    bool calledFromScript;
    int32_t sendResult;
    bool fromOverride;
    bool expectedAnswer;
    size_t expectedEvents;
    bool flagAfter;
};

void PrintTo(const NodeEventCase& c, std::ostream* os) { *os << c.name; }

class NodeEventToScript : public testing::TestWithParam<NodeEventCase> {};

TEST_P(NodeEventToScript, answersWhetherTheScriptTookTheEventOver) {
    const NodeEventCase& c = GetParam();
    getest::InstalledEngine engine(2);
    engine->calledFromScript = c.calledFromScript;
    // Any nonzero result counts as handled: the row with 5 expects true, just as the row with 1
    // does.
    engine->sendEventResult = c.sendResult;
    int node = 0;
    bool answer = c.fromOverride
                      ? ge::ScriptEngineManager::sendNodeEventToScriptFromOverride(fakeNode(&node), ge::kNodeOnEnter)
                      : ge::ScriptEngineManager::sendNodeEventToScript(fakeNode(&node), ge::kNodeOnEnter);
    EXPECT_EQ(answer, c.expectedAnswer);
    EXPECT_EQ(engine->events.size(), c.expectedEvents);
    EXPECT_EQ(engine->calledFromScript, c.flagAfter);
    if (c.expectedEvents == 1) {
        EXPECT_EQ(engine->events[0].type, ge::kNodeEvent);
        EXPECT_EQ(engine->events[0].value, ge::kNodeOnEnter);
    }
}

// With calledFromScript set, neither sender emits an event and both answer false, even though the
// engine would return 1. They differ in the flag: the plain sender clears it, while the override
// one leaves it true.
INSTANTIATE_TEST_SUITE_P(
    ScriptEngineManager, NodeEventToScript,
    testing::Values(NodeEventCase{"fromScriptClearsFlagAndAnswersFalse", true, 1, false, false, 0, false},
                    NodeEventCase{"handledAnswersTrue", false, 1, false, true, 1, false},
                    NodeEventCase{"unhandledAnswersFalse", false, 0, false, false, 1, false},
                    NodeEventCase{"overrideFromScriptKeepsFlag", true, 1, true, false, 0, true},
                    NodeEventCase{"overrideHandledAnswersTrue", false, 5, true, true, 1, false},
                    NodeEventCase{"overrideUnhandledAnswersFalse", false, 0, true, false, 1, false}),
    [](const testing::TestParamInfo<NodeEventCase>& info) { return std::string(info.param.name); });

TEST(ScriptEngineManager, nodeEventSendersWithoutAnEngineAnswerFalse) {
    // Here the manager exists but holds no engine, unlike the test above that destroys the manager
    // itself.
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    int node = 0;
    ge::ScriptEngineManager::sendNodeEventToLua(fakeNode(&node), ge::kNodeOnEnter);
    EXPECT_FALSE(ge::ScriptEngineManager::sendNodeEventToScript(fakeNode(&node), ge::kNodeOnEnter));
    EXPECT_FALSE(ge::ScriptEngineManager::sendNodeEventToScriptFromOverride(fakeNode(&node), ge::kNodeOnEnter));
}

TEST(CommonScriptData, copiesNamesCutToSixtyThreeCharactersAndEmptyClassMeansGeneric) {
    std::string longName(100, 'n');
    ge::CommonScriptData data(9, longName.c_str(), nullptr, nullptr);
    EXPECT_EQ(data.handler, 9);
    // A 100-character name keeps its first 63.
    EXPECT_EQ(std::strlen(data.eventName), 63u);
    EXPECT_EQ(data.eventSourceClassName[0], '\0');
    ge::CommonScriptData named(1, "changed", nullptr, "geui.EditBox");
    EXPECT_STREQ(named.eventName, "changed");
    EXPECT_STREQ(named.eventSourceClassName, "geui.EditBox");
}

TEST(SchedulerScriptHandlerEntry, createIsAutoreleasedAndDestructionReleasesTheHandlerOnce) {
    getest::InstalledEngine engine;
    auto* entry = ge::SchedulerScriptHandlerEntry::create(11, 0.5f, true);
    // Created straight after the first entry, because the id check below expects consecutive
    // numbers.
    auto* next = ge::SchedulerScriptHandlerEntry::create(0, 0.5f, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getHandler(), 11);
    EXPECT_EQ(next->getEntryId(), entry->getEntryId() + 1);
    EXPECT_TRUE(entry->isPaused());
    EXPECT_FALSE(entry->isMarkedForDeletion());
    ASSERT_NE(entry->getTimer(), nullptr);
    EXPECT_EQ(entry->getTimer()->getScriptHandler(), 11);
    EXPECT_FLOAT_EQ(entry->getTimer()->getInterval(), 0.5f);
    EXPECT_EQ(entry->getReferenceCount(), 1u);
    // The pool holds the only reference to each entry, so clearing it destroys both; neither
    // pointer may be used afterwards.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    // Handler 0 makes no call.
    EXPECT_EQ(engine->releasedHandlers, std::vector<int32_t>{11});
}

TEST(TimerScriptHandler, triggerSendsAScheduleEventOnlyForANonZeroHandler) {
    getest::InstalledEngine engine;
    auto* withHandler = new ge::TimerScriptHandler();
    withHandler->initWithScriptHandler(21, 1.0f);
    // The elapsed time differs from the 1.0 interval, so the check below shows that the event
    // carries the time passed to trigger().
    withHandler->trigger(1.25f);
    auto* without = new ge::TimerScriptHandler();
    without->initWithScriptHandler(0, 1.0f);
    without->trigger(1.0f);
    ASSERT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].type, ge::kScheduleEvent);
    EXPECT_EQ(engine->events[0].value, 21);
    EXPECT_FLOAT_EQ(engine->events[0].elapsed, 1.25f);
    // These timers were made with new and not autoreleased, so the test gives up its own
    // references.
    withHandler->release();
    without->release();
}

} // namespace
