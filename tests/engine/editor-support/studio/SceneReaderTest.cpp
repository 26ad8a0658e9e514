// The scene reader: which files it reads, the game-object tree and its properties in both
// forms, how render components become nodes, the component callback, the search by tag, and
// the triggers and sounds a scene brings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "base/ObjectFactory.h"
#include "studio/ComAttribute.h"
#include "studio/ComAudio.h"
#include "studio/ComController.h"
#include "studio/ComRender.h"
#include "studio/SceneReader.h"
#include "studio/TriggerBase.h"
#include "studio/TriggerMng.h"
#include "ComponentSourceFixture.h"
#include "engine/base/StdoutCapture.h"
#include "renderer/TextureCache.h"

namespace scenereader_test {

// Names of the trigger actions that have run, in order. It outlives each test, so SetUp empties
// it.
std::vector<std::string> fired;

// A trigger action whose only effect is a line in fired, so a test can count how often a trigger
// ran.
class Note : public studio::BaseTriggerAction {
public:
    // The creator the object factory calls. The object is autoreleased, so whoever wants to keep
    // it must retain it.
    static ge::Ref* make() {
        auto* a = new Note();
        a->autorelease();
        return a;
    }
    void done() override { fired.push_back("note"); }
};
// Makes the class known to the object factory before any test runs, so a scene file can name
// SceneReaderTestNote as the classname of an action.
ge::ObjectFactory::TypeInfo note("SceneReaderTestNote", &Note::make);

// Takes the place of the real engine so that loading a scene plays nothing. Only the preloaded
// effects are recorded, as copies, because the path pointer need not outlive the call.
class QuietAudio : public sound::SimpleAudioEngine {
public:
    void preloadBackgroundMusic(const char*) override {}
    void playBackgroundMusic(const char*, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void preloadEffect(const char* p) override { effects.push_back(p); }
    void stopAllEffects() override {}
    std::vector<std::string> effects;
};

using namespace binfile;
using Members = std::vector<std::pair<std::string, Node>>;

// Fills up with empty strings so that the next member pushed lands at the given index. With 11
// members and position 12 it adds pad11 and the next one is number 12. If the list is already
// longer it adds nothing, and whatever follows lands too late.
void padTo(Members& members, size_t position) {
    while (members.size() < position) members.push_back({"pad" + std::to_string(members.size()), str("")});
}

// A game-object record: class at member 1, properties after it, children at 12, components at 13.
Node gameObject(const Members& properties, std::vector<Node> components, std::vector<Node> children = {},
                const char* className = "GENode") {
    // These two take indexes 0 and 1, which leaves room for ten properties before the children at
    // 12. The hero of the binary property test has nine, at 2 to 10, so one pad follows.
    Members members = {{"__type", str("x")}, {"classname", str(className)}};
    members.insert(members.end(), properties.begin(), properties.end());
    padTo(members, 12);
    members.push_back({"gameobjects", array(std::move(children))});
    // No padding is needed here: the children have just taken 12, so this is 13.
    members.push_back({"components", array(std::move(components))});
    return object("", std::move(members));
}

// A scene root: properties first, game objects at 11, triggers at 13, components at 15.
Node sceneRoot(const Members& properties, std::vector<Node> children, std::vector<Node> components = {},
               std::vector<Node> triggers = {}) {
    // A root has no classname in front, so its properties start at 1 and again at most ten fit,
    // here before index 11.
    Members members = {{"__type", str("x")}};
    members.insert(members.end(), properties.begin(), properties.end());
    padTo(members, 11);
    members.push_back({"gameobjects", array(std::move(children))});
    // The game objects took 11, so one pad fills 12. The same happens at 14 before the components.
    padTo(members, 13);
    members.push_back({"Triggers", array(std::move(triggers))});
    padTo(members, 15);
    members.push_back({"components", array(std::move(components))});
    return object("", std::move(members));
}

} // namespace scenereader_test

using scenereader_test::fired;

// Gives each test a silent audio engine, a running event dispatcher, and two small files that the
// scenes refer to. The scene reader itself is a singleton, so it is destroyed after each test to
// keep scenes, callbacks and triggers from reaching the next one.
class SceneReaderTest : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before going on without a working fixture.
        if (HasFatalFailure()) return;
        sound::SimpleAudioEngine::setInstance(&audio);
        // Trigger tests need custom events to be delivered. The dispatcher belongs to the shared
        // director, so its earlier state is kept for TearDown to restore.
        dispatcherWasOn = ge::Director::getInstance()->getEventDispatcher()->isEnabled();
        ge::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        put("hero.png", png(2, 2));
        put("stats.json", R"({"hp": 5})");
        fired.clear();
    }
    void TearDown() override {
        // The reader goes first because destroying it also ends the audio engine, as the last test
        // shows. After that the engine pointer is cleared, since it may still refer to a member of
        // this fixture.
        studio::SceneReader::destroyInstance();
        sound::SimpleAudioEngine::setInstance(nullptr);
        ge::Director::getInstance()->getEventDispatcher()->setEnabled(dispatcherWasOn);
        SceneFileTest::TearDown();
    }

    // Looked up on each use and not stored, because a test may destroy the reader and the next
    // call then gets a new one.
    static studio::SceneReader* reader() { return studio::SceneReader::getInstance(); }
    // Goes through a real file because the reader picks the form by the file's extension. The
    // default name is the same each time, so a second load in a test overwrites the first file.
    ge::Node* loadJson(const std::string& json, int attach = 0, const std::string& name = "scene.json") {
        put(name, json);
        return reader()->createNodeWithSceneFile(name, attach);
    }
    // The same path for the binary form: the tree is turned into bytes and saved under a name
    // ending in .gsb.
    ge::Node* loadBinary(const binfile::Node& root, int attach = 0, const std::string& name = "scene.gsb") {
        put(name, binfile::write(root, true).bytes);
        return reader()->createNodeWithSceneFile(name, attach);
    }

    scenereader_test::QuietAudio audio;
    // The dispatcher's state before the test, valid once SetUp has reached the line that reads it.
    bool dispatcherWasOn = false;
};

// The extension alone picks the parser, whatever its case. Each accepted file gives its root the
// tag 4, which proves that the content was really read.
TEST_F(SceneReaderTest, readsJsonAndBinaryScenesByExtensionInAnyCase) {
    EXPECT_STREQ("1.0.0.0", studio::SceneReader::sceneReaderVersion());
    const std::string json = R"({"classname": "GENode", "objecttag": 4})";
    const std::string binary = binfile::write(scenereader_test::sceneRoot({{"objecttag", binfile::num("4")}}, {})).bytes;
    const std::pair<const char*, bool> accepted[] = {{"a.json", true}, {"b.JSON", true}, {"c.Json", true},
                                                     {"d.gsb", false}, {"e.GSB", false}, {"f.gSb", false}};
    for (auto [name, isJson] : accepted) {
        SCOPED_TRACE(name);
        put(name, isJson ? json : binary);
        ge::Node* root = reader()->createNodeWithSceneFile(name);
        ASSERT_NE(nullptr, root);
        EXPECT_EQ(4, root->getTag());
    }
    // The scene from f.gSb, the last one accepted, is remembered to be compared after the
    // refusals.
    ge::Node* last = reader()->getNodeByTag(4);
    ASSERT_NE(nullptr, last);
    // These files hold the same valid JSON as the accepted ones, so only the name can refuse them.
    // In h.json.bak the inner .json does not help.
    for (const char* name : {"g.txt", "noextension", "h.json.bak"}) {
        SCOPED_TRACE(name);
        put(name, json);
        testing::internal::CaptureStderr();
        EXPECT_EQ(nullptr, reader()->createNodeWithSceneFile(name));
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, out.find(std::string("read file [") + name + "] error!\n")) << out;
        // A name the reader does not handle is turned away before the current scene is dropped. A
        // handled file that fails does drop it, as the next test shows.
        EXPECT_EQ(last, reader()->getNodeByTag(4)) << "the last scene stays searchable";
    }
}

// Covers what a game object takes from JSON, what it gets when a property is absent, and how the
// list of children treats entries it cannot use.
TEST_F(SceneReaderTest, jsonGameObjectsTakeTheirPropertiesOrTheDefaults) {
    ge::Node* root = loadJson(R"({"classname": "GENode", "name": "root", "CanvasSize": {"_width": 960, "_height": 640},
        "gameobjects": [
          {"classname": "GENode"},
          {"classname": "GENode", "name": "hero", "x": 10.5, "y": -2, "visible": 0, "objecttag": 3, "zorder": 2,
           "scalex": 2, "scaley": 0.5, "rotation": 45,
           "gameobjects": [{"classname": "GENode", "name": "inner"}]},
          {"classname": "Other", "name": "skipped", "gameobjects": [{"classname": "GENode", "name": "lost"}]},
          null,
          {"classname": "GENode", "name": "after the null"}]})");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("root", root->getName());
    EXPECT_TRUE(root->getContentSize().equals(ge::Size(960, 640)));
    // Five entries give two children. The object of class Other is skipped together with the child
    // inside it, and the null ends the list, so the object after it is not read. Were the null
    // merely skipped, there would be three.
    ASSERT_EQ(2u, root->getChildren().size());
    ge::Node* plain = root->getChildren().at(0);
    // An object without objecttag gets -1, visible and unscaled, which are also the values of a
    // plain new node.
    EXPECT_EQ(-1, plain->getTag());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FLOAT_EQ(1.0f, plain->getScaleX());
    EXPECT_FLOAT_EQ(1.0f, plain->getScaleY());
    EXPECT_TRUE(plain->getContentSize().equals(ge::Size::ZERO)) << "no canvas size of its own";
    ge::Node* hero = root->getChildren().at(1);
    EXPECT_EQ("hero", hero->getName());
    EXPECT_TRUE(hero->getPosition().equals(ge::Vec2(10.5f, -2)));
    EXPECT_FALSE(hero->isVisible());
    EXPECT_EQ(3, hero->getTag());
    EXPECT_EQ(2, hero->getLocalZOrder());
    EXPECT_FLOAT_EQ(2.0f, hero->getScaleX());
    EXPECT_FLOAT_EQ(0.5f, hero->getScaleY());
    EXPECT_FLOAT_EQ(45.0f, hero->getRotation());
    ASSERT_EQ(1u, hero->getChildren().size());
    EXPECT_EQ("inner", hero->getChildren().at(0)->getName());

    EXPECT_EQ(nullptr, loadJson(R"({"classname": "GEScene"})")) << "a root of another class";
    // The first scene had a node with tag -1, so finding nothing now shows that the failed load
    // let go of that scene.
    EXPECT_EQ(nullptr, reader()->getNodeByTag(-1));
    EXPECT_EQ(nullptr, loadJson(R"({"classname": "GENode")")) << "does not parse";
    EXPECT_EQ(nullptr, reader()->createNodeWithSceneFile("missing.json"));
}

// The properties of a game object are found by member name, so here they stand in a different
// order from the JSON test and the name comes last.
TEST_F(SceneReaderTest, binaryGameObjectsTakeTheirPropertiesByName) {
    using binfile::num;
    using binfile::str;
    ge::Node* root = loadBinary(scenereader_test::sceneRoot(
        {{"name", str("root")}, {"objecttag", num("9")}, {"CanvasSize", binfile::object("", {{"_width", num("960")}})}},
        {scenereader_test::gameObject({}, {}),
         scenereader_test::gameObject({{"x", num("1.25")}, {"y", num("-3")}, {"visible", num("0")},
                                       {"objecttag", num("3")}, {"zorder", num("2")}, {"scalex", num("0.123456789")},
                                       {"scaley", num("0.123456789")}, {"rotation", num("30")}, {"name", str("hero")}},
                                      {}, {scenereader_test::gameObject({{"name", str("inner")}}, {})}),
         scenereader_test::gameObject({{"name", str("skipped")}}, {}, {}, "Other")}));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ("root", root->getName());
    EXPECT_EQ(9, root->getTag());
    // The JSON root took 960 x 640 from the same property, while the binary form ignores it.
    EXPECT_TRUE(root->getContentSize().equals(ge::Size::ZERO)) << "a binary root has no canvas size";
    ASSERT_EQ(2u, root->getChildren().size());
    ge::Node* plain = root->getChildren().at(0);
    EXPECT_EQ(-1, plain->getTag()) << "absent members leave the node's own values";
    EXPECT_TRUE(plain->isVisible());
    ge::Node* hero = root->getChildren().at(1);
    EXPECT_EQ("hero", hero->getName());
    EXPECT_TRUE(hero->getPosition().equals(ge::Vec2(1.25f, -3)));
    EXPECT_FALSE(hero->isVisible());
    EXPECT_EQ(3, hero->getTag());
    EXPECT_EQ(2, hero->getLocalZOrder());
    EXPECT_FLOAT_EQ(30.0f, hero->getRotation());
    // Both scales are written as 0.123456789. For x the digits after the seventh decimal are cut
    // off, giving 0.1234567, while y is converted whole. The exact comparison is needed because
    // EXPECT_FLOAT_EQ could let so small a difference pass.
    EXPECT_EQ(0.1234567f, hero->getScaleX()) << "seven decimals kept";
    EXPECT_EQ(0.123456789f, hero->getScaleY()) << "every decimal kept";
    ASSERT_EQ(1u, hero->getChildren().size());
    EXPECT_EQ("inner", hero->getChildren().at(0)->getName());
}

// Each file has the accepted extension, so the refusal has to come from the content, or for
// absent.gsb from there being no file.
TEST_F(SceneReaderTest, damagedOrEmptyBinaryScenesGiveNoNode) {
    // A root that is complete but holds nothing. Losing its last five bytes is enough to make it
    // unreadable.
    std::string good = binfile::write(scenereader_test::sceneRoot({}, {}), true).bytes;
    put("cut.gsb", good.substr(0, good.size() - 5));
    put("empty.gsb", "");
    // This one and the next are well formed, but the reader needs a root object with members and
    // gets an empty object or an array.
    put("nomembers.gsb", binfile::write(binfile::object("", {})).bytes);
    put("array.gsb", binfile::write(binfile::array({binfile::str("x")})).bytes);
    for (const char* name : {"cut.gsb", "empty.gsb", "nomembers.gsb", "array.gsb", "absent.gsb"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(nullptr, reader()->createNodeWithSceneFile(name));
    }
}

// Loads the same scene with both attach types. With 1 the sprite takes the place of the game
// object's node, and with 0 a plain node keeps it inside a ComRender.
TEST_F(SceneReaderTest, renderComponentBecomesTheGameObjectOnlyWithAttachType1) {
    const std::string json = R"({"classname": "GENode", "components": [
          {"classname": "GESprite", "fileData": {"path": "hero.png", "resourceType": 0}}],
        "gameobjects": [{"classname": "GENode", "name": "hero", "objecttag": 5, "components": [
          {"classname": "GEComAttribute", "fileData": {"path": "stats.json", "resourceType": 0}},
          {"classname": "GESprite", "name": "look", "fileData": {"path": "hero.png", "resourceType": 0}},
          {"classname": "GEComController"}]}]})";
    ge::Node* root = loadJson(json, 1);
    ASSERT_NE(nullptr, root);
    // The attach type applies to a single load: it was passed as 1 and is back to 0 afterwards.
    EXPECT_EQ(0, reader()->getAttachComponentType());
    EXPECT_EQ(nullptr, root->getComponent("GESprite")) << "the root's render component is not used";
    ASSERT_EQ(1u, root->getChildren().size());
    // The sprite carries the game object's own name and tag. The component's name, look, is not
    // used, and no separate render component exists.
    auto* hero = dynamic_cast<ge::Sprite*>(root->getChildren().at(0));
    ASSERT_NE(nullptr, hero) << "the sprite is the game object";
    EXPECT_EQ("hero", hero->getName());
    EXPECT_EQ(5, hero->getTag());
    EXPECT_EQ(nullptr, hero->getComponent("look"));
    // A component without a name in the file is found under its class name.
    EXPECT_NE(nullptr, dynamic_cast<studio::ComAttribute*>(hero->getComponent("GEComAttribute")));
    EXPECT_NE(nullptr, dynamic_cast<studio::ComController*>(hero->getComponent("GEComController")));
    EXPECT_TRUE(hero->getChildren().empty());

    root = loadJson(json, 0);
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(1u, root->getChildren().size()) << "the root's sprite is not added either";
    ge::Node* holder = root->getChildren().at(0);
    EXPECT_EQ(nullptr, dynamic_cast<ge::Sprite*>(holder));
    auto* render = dynamic_cast<studio::ComRender*>(holder->getComponent("look"));
    ASSERT_NE(nullptr, render);
    ASSERT_NE(nullptr, dynamic_cast<ge::Sprite*>(render->getNode()));
    // With type 0 the sprite is reachable in two ways: through the component and as a child of the
    // holder node.
    EXPECT_EQ(holder, render->getNode()->getParent());
    EXPECT_EQ(0, reader()->getAttachComponentType());
}

// Every picture the scene's sprites name is part of the scene's one load: eight 512 x 512
// pictures (a megabyte each once uploaded) do not fit a budget of three, the scene is refused
// with one line naming it, and with room it loads whole.
TEST_F(SceneReaderTest, aSceneIsOneLoadWithEveryPictureItsComponentsName) {
    // The budget can only refuse a load if allocations are counted, so without that the refusal
    // below could not be tested.
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    std::string objects;
    for (int i = 0; i < 8; ++i) {
        // Each picture has its own name, as a repeated one could be served from the texture cache
        // and add nothing to the load.
        const std::string name = "big" + std::to_string(i) + ".png";
        put(name, png(512, 512));
        objects += std::string(i ? "," : "") + R"({"classname": "GENode", "components": [{"classname": "GESprite", "fileData": {"path": ")" +
                   name + R"(", "resourceType": 0}}]})";
    }
    const std::string scene = R"({"classname": "GENode", "gameobjects": [)" + objects + "]}";
    // Lifts the budget in its destructor, so it also happens when an ASSERT leaves the test early.
    // Otherwise later tests would load under this limit.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    // That is 3145728 bytes, the number in the expected message. One picture takes 512 * 512 * 4 =
    // 1048576, so all eight would need 8388608.
    ge::LoadBudget::setMaxBytes(3 * 512 * 512 * 4);
    ge::Node* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = loadJson(scene, 1, "pictures.json"); });
    EXPECT_EQ(nullptr, refused);
    const std::string line = "the load of " + files()->fullPathForFilename("pictures.json") + " builds more than 3145728 bytes";
    // The message starts at index 9, so exactly nine characters come before it, and finding it
    // there rules out an earlier line.
    EXPECT_EQ(logged.find(line), 9u) << "the first line, and the only one: " << logged;
    // The first line break is also the last character, so nothing else was logged, not even one
    // line for each picture.
    EXPECT_EQ(logged.find('\n'), logged.size() - 1) << logged;
    ge::LoadBudget::setMaxBytes(0);
    // Drops any pictures that the refused load left in the cache, so the second load has to read
    // them itself.
    ge::Director::getInstance()->getTextureCache()->removeAllTextures();
    ge::Node* whole = loadJson(scene, 1, "pictures.json");
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(8u, whole->getChildren().size());
}

// The hero's list mixes two usable components with one of a class that is not a component and a
// record without members. The last two must be passed over without spoiling the object.
TEST_F(SceneReaderTest, binaryComponentsAreReadByPositionAndAttached) {
    ge::Node* root = loadBinary(
        scenereader_test::sceneRoot(
            {}, {scenereader_test::gameObject({{"name", binfile::str("hero")}},
                                              {comsource::component("GESprite", "look", 4, "hero.png", "0"),
                                               comsource::component("GEComAudio", "hit", 4, "boom.wav", "0"),
                                               comsource::component("GEScene", "", 4, "x", "0"),
                                               binfile::object("", {})})},
            {comsource::component("GEComAttribute", "stats", 3, "stats.json", "0")}),
        1);
    ASSERT_NE(nullptr, root);
    auto* stats = dynamic_cast<studio::ComAttribute*>(root->getComponent("stats"));
    // The root keeps an attribute component, whereas a render component on a root is not used. The
    // hp of 5 comes from the stats.json that SetUp wrote.
    ASSERT_NE(nullptr, stats) << "the root keeps its other components";
    EXPECT_EQ(5, stats->getInt("hp", 0));
    ASSERT_EQ(1u, root->getChildren().size());
    auto* hero = dynamic_cast<ge::Sprite*>(root->getChildren().at(0));
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ("hero", hero->getName());
    EXPECT_NE(nullptr, dynamic_cast<studio::ComAudio*>(hero->getComponent("hit")));
    // Loading the sound component preloads its effect at once, with the full path and not the
    // boom.wav written in the scene.
    EXPECT_EQ((std::vector<std::string>{files()->fullPathForFilename("boom.wav")}), audio.effects);
}

// The two forms differ when a component cannot be serialized: from JSON the callback still gets
// the component, from binary it gets null. The record argument is null for JSON and set for
// binary.
TEST_F(SceneReaderTest, callbackSeesFailedJsonComponentsButNullForFailedBinaryOnes) {
    // Copies what each call showed, so the checks do not depend on the components still being
    // alive.
    struct Seen {
        std::string component;
        bool withRecord;
    };
    std::vector<Seen> seen;
    // The reader keeps this callback beyond one load and it writes to a local, so every load that
    // may call it has to stay inside the test body.
    reader()->setTarget([&seen](ge::Ref* com, studio::ComponentSerializeSource* record) {
        auto* c = dynamic_cast<ge::Component*>(com);
        seen.push_back({com ? (c ? c->getName() : "?") : "null", record != nullptr});
    });
    ASSERT_NE(nullptr, loadJson(R"({"classname": "GENode", "components": [
          {"classname": "GESprite", "fileData": {"path": "missing.png", "resourceType": 0}},
          {"classname": "GEComController"}, {"classname": "Unknown"}, null, {"classname": "GEComController"}]})"));
    // Five entries give three calls. The unknown class is reported as null, and the null entry
    // ends the list, so the second controller is not reached.
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ("GESprite", seen[0].component) << "passed though its serialize failed";
    EXPECT_EQ("GEComController", seen[1].component);
    EXPECT_EQ("null", seen[2].component);
    for (const Seen& s : seen) EXPECT_FALSE(s.withRecord);

    seen.clear();
    ASSERT_NE(nullptr,
              loadBinary(scenereader_test::sceneRoot(
                  {}, {scenereader_test::gameObject({}, {comsource::component("GESprite", "", 4, "missing.png", "0"),
                                                         comsource::component("GEComAttribute", "", 3, "stats.json", "0"),
                                                         binfile::object("", {})})})));
    ASSERT_EQ(2u, seen.size()) << "a record without members is skipped";
    EXPECT_EQ("null", seen[0].component);
    EXPECT_EQ("GEComAttribute", seen[1].component);
    for (const Seen& s : seen) EXPECT_TRUE(s.withRecord);
}

// Two nodes share the tag 2: C, a child of A, and B, a sibling of A. Finding C shows that A's
// whole branch is searched before B is looked at, since a search level by level would give B.
TEST_F(SceneReaderTest, searchByTagIsDepthFirstAndOutlivesTheScene) {
    ASSERT_NE(nullptr, loadJson(R"({"classname": "GENode", "objecttag": 0, "gameobjects": [
          {"classname": "GENode", "name": "A", "objecttag": 1,
           "gameobjects": [{"classname": "GENode", "name": "C", "objecttag": 2}]},
          {"classname": "GENode", "name": "B", "objecttag": 2}]})"));
    ASSERT_NE(nullptr, reader()->getNodeByTag(2));
    EXPECT_EQ("C", reader()->getNodeByTag(2)->getName());
    // The root itself is part of the search, and 0 is an ordinary tag that can be found.
    EXPECT_EQ(0, reader()->getNodeByTag(0)->getTag());
    EXPECT_EQ(nullptr, reader()->getNodeByTag(8));
    // Nothing else holds the scene once the frame's pool is drained.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    // The reader keeps its own reference to the last scene, so nodes can still be found although
    // the test retained nothing.
    ASSERT_NE(nullptr, reader()->getNodeByTag(2));
    EXPECT_EQ("C", reader()->getNodeByTag(2)->getName());
}

// Loads one trigger from each form, both on event 12, and expects both to fire. The second load
// therefore leaves the first scene's trigger listening.
TEST_F(SceneReaderTest, sceneTriggersListenUntilTheReaderIsDestroyed) {
    const std::string triggers =
        R"(, "Triggers": [{"id": 1, "actions": [{"classname": "SceneReaderTestNote"}], "events": [{"id": 12}]}])";
    // The scene's closing brace is left off the first string so that the triggers can be added as
    // one more property.
    ASSERT_NE(nullptr, loadJson(R"({"classname": "GENode")" + triggers + "}"));
    using namespace binfile;
    Node trigger = object("", {{"id", num("2")},
                               {"actions", array({object("", {{"classname", str("SceneReaderTestNote")}})})},
                               {"events", array({object("", {{"id", num("12")}})})}});
    ASSERT_NE(nullptr, loadBinary(scenereader_test::sceneRoot({}, {}, {}, {trigger})));
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    // The event's name is its id from the file written as text, so a trigger with event id 12
    // listens for "12".
    dispatcher->dispatchCustomEvent("12");
    EXPECT_EQ((std::vector<std::string>{"note", "note"}), fired);
    EXPECT_NE(nullptr, studio::TriggerMng::getInstance()->getTriggerObj(2));

    // Destroying the reader removes the triggers' listeners, so the same event now runs nothing.
    // The list is cleared first, because it still holds the two notes from before.
    studio::SceneReader::destroyInstance();
    fired.clear();
    dispatcher->dispatchCustomEvent("12");
    EXPECT_TRUE(fired.empty());
    EXPECT_NE(&audio, sound::SimpleAudioEngine::getInstance()) << "the audio engine was ended";
    // The check above asked for an engine after the fixture's was gone, so the one it obtained is
    // ended here.
    sound::SimpleAudioEngine::end();
}
