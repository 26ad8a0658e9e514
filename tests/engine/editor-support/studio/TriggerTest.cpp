// Scene triggers: which custom events fire them, what their conditions let through, what the
// manager keeps and removes, the binary form, and the hand-over to a script engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/ObjectFactory.h"
#include "base/ScriptSupport.h"
#include "studio/BinaryLoader.h"
#include "studio/JsonValueHelper.h"
#include "studio/TriggerBase.h"
#include "studio/TriggerMng.h"
#include "BinaryFileWriter.h"

namespace trigger_test {

// The tests observe triggers through this log, which the small condition and action classes below
// append to. A test writes a trigger list as JSON or as a binary scene and gives it to the
// manager, which creates the parts by class name through the object factory and listens for the
// events. send then dispatches an event whose name is the id in decimal, and the log shows which
// parts ran and in what order. Since parsing logs the init calls, tests clear the log between
// parsing and sending. With a Script engine set, the list ends up as text in the engine's own list
// instead.
std::vector<std::string> calls;

// Its "tag" data item (or, in binary, its record's value text) names it in the calls.
std::string tagOf(const rapidjson::Value& value) {
    // Only the first data item is read, whatever its key; without a value string the tag becomes
    // "?".
    const studio::JsonValueHelper* json = studio::JsonValueHelper::getInstance();
    const char* tag = json->getStringValue(json->getSubValueAt(value, "dataitems", 0), "value");
    return tag ? tag : "?";
}
// A binary part may come without data, in which case the node is null. The tag "(none)" makes that
// case visible in the log.
std::string tagOf(studio::BinaryLoader* loader, const studio::stExpBinaryNode* node) {
    return node ? node->getValue(loader) : "(none)";
}

// The factory stores a plain function pointer, so each class gets its own instance of this
// template. The new object belongs to the current autorelease pool: whoever wants to keep it must
// retain it before the pool is cleared.
template <class T>
ge::Ref* make() {
    auto* made = new T();
    made->autorelease();
    return made;
}

// The answer is a template argument, so the factory can offer a condition that holds and one that
// does not under two class names, with no data to configure them.
template <bool answer>
class Condition : public studio::BaseTriggerCondition {
public:
    void serialize(const rapidjson::Value& value) override { tag = tagOf(value); }
    void serialize(studio::BinaryLoader* loader, const studio::stExpBinaryNode* node) override {
        tag = tagOf(loader, node);
    }
    bool detect() override {
        calls.push_back("detect " + tag);
        return answer;
    }
    void removeAll() override { calls.push_back("condition removed " + tag); }
    std::string tag;
};

class Action : public studio::BaseTriggerAction {
public:
    // Logs the tag, not just the call, so "init a" also proves that serialize ran before init.
    bool init() override {
        calls.push_back("init " + tag);
        return true;
    }
    void serialize(const rapidjson::Value& value) override { tag = tagOf(value); }
    void serialize(studio::BinaryLoader* loader, const studio::stExpBinaryNode* node) override {
        tag = tagOf(loader, node);
    }
    void done() override { calls.push_back("done " + tag); }
    std::string tag;
};

// The factory can create this class by name, but it is neither a condition nor an action. It
// separates a class of the wrong kind from a class that is not known at all.
class NotAPart : public ge::Ref {
public:
};

// Constructing these globals registers the names with the factory, so they are in place before any
// test body runs. The same names must appear in the trigger data.
ge::ObjectFactory::TypeInfo yes("TriggerTestYes", &make<Condition<true>>);
ge::ObjectFactory::TypeInfo no("TriggerTestNo", &make<Condition<false>>);
ge::ObjectFactory::TypeInfo action("TriggerTestAction", &make<Action>);
ge::ObjectFactory::TypeInfo other("TriggerTestOther", &make<NotAPart>);

// A script engine that does nothing except record the configurations it is given. The list belongs
// to the test and is a local variable there, already destroyed when TearDown removes the engine,
// so nothing may be written to it during removal.
class Script : public ge::ScriptEngineProtocol {
public:
    explicit Script(std::vector<std::string>* configs) : configs(configs) {}
    void forgetObject(ge::Ref*) override {}
    void releaseHandler(int32_t) override {}
    int32_t duplicateHandler(int32_t) override { return 0; }
    int32_t runString(const char*) override { return 0; }
    int32_t runScriptFile(const char*) override { return 0; }
    int32_t callGlobalFunction(const char*) override { return 0; }
    int32_t sendEvent(ge::ScriptEvent*) override { return 0; }
    bool onAssert(const char*) override { return false; }
    bool onParseConfig(int32_t kind, const char* text) override {
        // An entry is the kind, a space and the text, for example "1 " followed by the JSON list.
        configs->push_back(std::to_string(kind) + " " + text);
        return true;
    }
    std::vector<std::string>* configs;
};

// The names are pasted in without escaping, so they must not contain quotes or backslashes.
std::string part(const char* className, const char* tag) {
    return std::string(R"({"classname": ")") + className + R"(", "dataitems": [{"key": "tag", "value": ")" + tag +
           "\"}]}";
}

} // namespace trigger_test

using trigger_test::calls;
using trigger_test::part;

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        // The director turns its dispatcher on with a view; there is none here.
        ge::Director::getInstance()->getEventDispatcher()->setEnabled(true);
    }
    // The manager is destroyed before the pool is cleared, so that parts it no longer holds are
    // freed here and not in a later test. Destroying it makes conditions log their removal, which
    // is why the log is cleared last.
    void TearDown() override {
        ge::Director::getInstance()->getEventDispatcher()->setEnabled(false);
        studio::TriggerMng::destroyInstance();
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        calls.clear();
    }

    // A failed assertion leaves only this helper, not the calling test; the test then goes on
    // without triggers and fails at its own checks.
    void parse(const std::string& triggers) {
        document.Parse(("{\"Triggers\": [" + triggers + "]}").c_str());
        ASSERT_FALSE(document.HasParseError()) << triggers;
        studio::TriggerMng::getInstance()->parse(document);
    }
    // Each list argument is the inside of a JSON array, with its elements already joined by
    // commas; an empty string gives an empty list.
    static std::string trigger(int id, const std::string& conditions, const std::string& actions,
                               const std::string& events) {
        return "{\"id\": " + std::to_string(id) + ", \"conditions\": [" + conditions + "], \"actions\": [" + actions +
               "], \"events\": [" + events + "]}";
    }
    static void send(const char* event) { ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event); }

    rapidjson::Document document;
};

TEST_F(TriggerTest, triggerWithoutConditionsRunsOnEveryMatchingEvent) {
    // Event 8 has no trigger, so only the two sends of 7 show up, each running the actions in the
    // order of the list.
    parse(trigger(1, "", part("TriggerTestAction", "a") + "," + part("TriggerTestAction", "b"), R"({"id": 7})"));
    EXPECT_EQ((std::vector<std::string>{"init a", "init b"}), calls) << "made, read, then initialised";
    calls.clear();
    send("7");
    send("8");
    send("7");
    EXPECT_EQ((std::vector<std::string>{"done a", "done b", "done a", "done b"}), calls);
}

TEST_F(TriggerTest, conditionsAreAskedUntilTheFirstThatHolds) {
    // One condition that holds is enough: n1 fails, y holds, and z is not asked any more. In the
    // second trigger the only condition fails, so "never" stays out of the log.
    parse(trigger(1, part("TriggerTestNo", "n1") + "," + part("TriggerTestYes", "y") + "," + part("TriggerTestYes", "z"),
                  part("TriggerTestAction", "a"), R"({"id": 3})") +
          "," + trigger(2, part("TriggerTestNo", "n2"), part("TriggerTestAction", "never"), R"({"id": 4})"));
    calls.clear();
    send("3");
    send("4");
    EXPECT_EQ((std::vector<std::string>{"detect n1", "detect y", "done a", "detect n2"}), calls);
}

TEST_F(TriggerTest, unknownOrMistypedClassesAndNegativeEventsAreSkipped) {
    // The four conditions fail in different ways: an unknown class, a class of the wrong kind, no
    // class name, and an action used as a condition. With all of them dropped, the trigger behaves
    // like one without conditions. Of the actions only "a" is left. The event without an id counts
    // as 0.
    parse(trigger(1,
                  R"({"classname": "NoSuchClass"}, {"classname": "TriggerTestOther"}, {"dataitems": []}, )" +
                      part("TriggerTestAction", "as condition"),
                  R"({"classname": "TriggerTestOther"}, )" + part("TriggerTestYes", "as action") + "," +
                      part("TriggerTestAction", "a"),
                  R"({"id": -1}, {"id": 2}, {})"));
    calls.clear();
    send("-1");
    send("2");
    send("0");
    EXPECT_EQ((std::vector<std::string>{"done a", "done a"}), calls) << "no condition left; events 2 and 0 (default)";
}

TEST_F(TriggerTest, sharedEventFiresBothAtFixedPriorityOneAndDuplicateIdsStillRemoved) {
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    // Listeners with fixed priority run from the lowest number up. With one at -1 and one at 2,
    // their places in the log bracket the priority of the triggers between them.
    ge::EventListenerCustom* before = ge::EventListenerCustom::create("7", [](ge::EventCustom*) { calls.push_back("before"); });
    ge::EventListenerCustom* after = ge::EventListenerCustom::create("7", [](ge::EventCustom*) { calls.push_back("after"); });
    dispatcher->addEventListenerWithFixedPriority(before, -1);
    dispatcher->addEventListenerWithFixedPriority(after, 2);
    // Both triggers have the id 5. A lookup can give only one of them, but both listen for event
    // 7.
    parse(trigger(5, "", part("TriggerTestAction", "first"), R"({"id": 7})") + "," +
          trigger(5, "", part("TriggerTestAction", "second"), R"({"id": 7})"));
    studio::TriggerMng* manager = studio::TriggerMng::getInstance();
    ASSERT_NE(nullptr, manager->getTriggerObj(5));
    calls.clear();
    send("7");
    EXPECT_EQ((std::vector<std::string>{"before", "done first", "done second", "after"}), calls);

    manager->removeAll();
    EXPECT_EQ(nullptr, manager->getTriggerObj(5));
    calls.clear();
    // The event is sent once more because the empty lookup alone would not show whether the second
    // trigger still listens.
    send("7");
    EXPECT_EQ((std::vector<std::string>{"before", "after"}), calls) << "the duplicate went with the first";
    // The dispatcher belongs to the director and outlives the test, so listeners added by hand
    // must be taken off again or they would log in later tests.
    dispatcher->removeEventListener(before);
    dispatcher->removeEventListener(after);
}

TEST_F(TriggerTest, mapKeepsTheFirstTriggerOfAnId) {
    parse(trigger(5, part("TriggerTestYes", "one"), "", R"({"id": 1})") + "," +
          trigger(5, part("TriggerTestYes", "two"), "", R"({"id": 1})"));
    studio::TriggerObj* mapped = studio::TriggerMng::getInstance()->getTriggerObj(5);
    ASSERT_NE(nullptr, mapped);
    calls.clear();
    // Asking the looked-up trigger directly, without an event, shows which of the two it is.
    mapped->detect();
    EXPECT_EQ((std::vector<std::string>{"detect one"}), calls);
    calls.clear();
    // Destroying the manager reaches both triggers, including the one that no lookup by id
    // returns.
    studio::TriggerMng::destroyInstance();
    EXPECT_EQ((std::vector<std::string>{"condition removed one", "condition removed two"}), calls);
}

namespace trigger_test {

using namespace binfile;

Node element(const char* className, Node data) { return object("", {{"classname", str(className)}, {"data", data}}); }
Node event(const char* id) { return object("", {{"id", num(id)}}); }

// A scene root whose member 13 is the trigger list.
File scene(std::vector<Node> triggers) {
    std::vector<std::pair<std::string, Node>> members;
    // Thirteen fillers take the positions 0 to 12, which puts the list at 13, because the manager
    // finds it by position. The root then has 14 members.
    for (int i = 0; i < 13; ++i) members.push_back({"m" + std::to_string(i), str("")});
    members.push_back({"Triggers", array(std::move(triggers))});
    return write(object("", std::move(members)));
}

} // namespace trigger_test

TEST_F(TriggerTest, binaryTriggersAreBuiltFromTheirRecords) {
    using namespace binfile;
    using trigger_test::element;
    using trigger_test::event;
    // The unknown class, the empty class name and event -2 are dropped. The second action has no
    // data but is still built and run, which gives the "done (none)" in the log.
    File file = trigger_test::scene({object(
        "", {{"id", num("4")},
             {"conditions", array({element("TriggerTestYes", str("y")), element("NoSuchClass", str("x")),
                                   object("", {{"classname", str("")}})})},
             {"actions", array({element("TriggerTestAction", str("a")), object("", {{"classname", str("TriggerTestAction")}})})},
             {"events", array({event("6"), event("-2"), event("")})}})});
    studio::BinaryLoader loader;
    ASSERT_TRUE(loader.readBinaryBuffer(file.bytes.data(), file.bytes.size()));
    const studio::stExpBinaryNode* root = loader.getRootNode();
    studio::TriggerMng* manager = studio::TriggerMng::getInstance();
    manager->parse(&loader, root->getChildren(&loader), root->getChildCount());
    ASSERT_NE(nullptr, manager->getTriggerObj(4));
    calls.clear();
    send("6");
    EXPECT_EQ((std::vector<std::string>{"detect y", "done a", "done (none)"}), calls);
    // The same members are passed with a count of 13, so position 13 is out of range although the
    // data is there. The lookup of id 0 checks that no trigger with a default id was made either.
    manager->parse(&loader, root->getChildren(&loader), 13);
    EXPECT_EQ(nullptr, manager->getTriggerObj(0)) << "a member list without member 13 has no triggers";
}

TEST_F(TriggerTest, binaryTriggersBecomeTheJsonAScriptReceives) {
    using namespace binfile;
    // Values keep their stored type: the number "2" becomes 2, "2.5" becomes 2.5, and the string
    // "2" stays in quotes. An item whose key is empty becomes an empty object.
    Node items = array({object("", {{"key", str("n")}, {"value", num("2")}}),
                        object("", {{"key", str("f")}, {"value", num("2.5")}}),
                        object("", {{"key", str("s")}, {"value", str("2")}}), object("", {{"key", str("")}})});
    // Members with unexpected names, such as "extra" and "ignored", must not appear in the result.
    // An event without an id is left out of its list altogether, whereas a trigger whose id is
    // empty still leaves an empty object.
    File file = trigger_test::scene(
        {object("", {{"id", num("9")},
                     {"conditions", array({object("", {{"classname", str("C")}, {"dataitems", items}, {"extra", str("x")}})})},
                     {"actions", array({})},
                     {"events", array({trigger_test::event("3"), trigger_test::event("5"), trigger_test::event("9"),
                                       object("", {{"other", num("1")}})})},
                     {"ignored", str("x")}}),
         object("", {{"id", str("")}})});
    studio::BinaryLoader loader;
    ASSERT_TRUE(loader.readBinaryBuffer(file.bytes.data(), file.bytes.size()));
    const studio::stExpBinaryNode* root = loader.getRootNode();
    rapidjson::Document json;
    studio::TriggerMng::getInstance()->binaryTriggersToJson(json, &loader, root->getChildren(&loader),
                                                            root->getChildCount());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    json.Accept(writer);
    // The comparison is by text, so the order of the members counts, and there are no spaces
    // because this writer puts none in.
    const std::string expected =
        R"([{"id":9,"conditions":[{"classname":"C","dataitems":[{"key":"n","value":2},{"key":"f","value":2.5},)"
        R"({"key":"s","value":"2"},{}]}],"actions":[],"events":[{"id":3},{"id":5},{"id":9}]},{}])";
    EXPECT_EQ(expected, text.GetString());

    std::vector<std::string> configs;
    ge::ScriptEngineManager::getInstance()->setScriptEngine(new trigger_test::Script(&configs));
    // Parsing the same records with an engine set must produce the same text once more, this time
    // as a configuration of kind 1.
    studio::TriggerMng::getInstance()->parse(&loader, root->getChildren(&loader), root->getChildCount());
    EXPECT_EQ((std::vector<std::string>{"1 " + expected}), configs);
}

TEST_F(TriggerTest, withAScriptEngineTheTriggerListGoesToTheScriptOnly) {
    std::vector<std::string> configs;
    ge::ScriptEngineManager::getInstance()->setScriptEngine(new trigger_test::Script(&configs));
    parse(trigger(2, "", part("TriggerTestAction", "a"), R"({"id": 7})"));
    EXPECT_EQ(nullptr, studio::TriggerMng::getInstance()->getTriggerObj(2));
    calls.clear();
    send("7");
    EXPECT_TRUE(calls.empty()) << "no trigger was built";
    // Ends the test if nothing was handed over, since the next check reads the first entry.
    ASSERT_EQ(1u, configs.size());
    EXPECT_EQ(R"(1 [{"id":2,"conditions":[],"actions":[{"classname":"TriggerTestAction","dataitems":[{"key":"tag","value":"a"}]}],"events":[{"id":7}]}])",
              configs[0]);

    // Cleared so that the final check covers only the two parses that follow.
    configs.clear();
    document.Parse(R"({"Triggers": []})");
    studio::TriggerMng::getInstance()->parse(document);
    document.Parse(R"({"x": 1})");
    studio::TriggerMng::getInstance()->parse(document);
    EXPECT_TRUE(configs.empty()) << "an empty or absent list is not handed over";
}
