// The render component: the node each scene description builds (or fails to), in the JSON and
// the binary form, and the node's place under the owner while the component is attached.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "studio/ComRender.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/GUIReader.h"
#include "ui/UIWidget.h"
#include "ComponentSourceFixture.h"

namespace comrender_test {

// The source position (40, 30) is deliberately not zero, so a node placed there could be told from
// one at its owner's origin.
const char* const kParticles = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>maxParticles</key><integer>5</integer><key>duration</key><real>-1</real>
<key>emitterType</key><integer>0</integer><key>sourcePositionx</key><real>40</real>
<key>sourcePositiony</key><real>30</real></dict></plist>)";

// The smallest useful map: one cell whose gid 1 is the first tile of the set starting at 1. It
// refers to tiles.png by a relative name, so a test using the map has to write that image too.
const char* const kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="1" height="1" tilewidth="2" tileheight="2">
<tileset firstgid="1" name="t" tilewidth="2" tileheight="2"><image source="tiles.png" width="2" height="2"/></tileset>
<layer name="ground" width="1" height="1"><data><tile gid="1"/></data></layer></map>)";

// A sheet whose own texture name leads nowhere, so a sprite can only come from the image
// the component derives from the list's name.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict><key>hero_0.png</key><dict>
<key>frame</key><string>{{2,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>elsewhere.png</string>
</dict></dict></plist>)";

} // namespace comrender_test

// Adds a ready-made image and the cleanup of the two studio singletons to the scene fixture, along
// with helpers that turn a short JSON record into a component.
class ComRenderTest : public SceneFileTest {
protected:
    void SetUp() override {
        SceneFileTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // checked for before going on.
        if (HasFatalFailure()) return;
        // The member hides the base's static function of the same name, hence the qualified call.
        // At 4 by 2 pixels the image has room for the frame of kSheet, which is its right half: x
        // from 2, width 2.
        png = SceneFileTest::png(4, 2);
    }
    // Destroys the two singletons so that armatures or widgets loaded by one test are not found by
    // the next, and only then lets the base restore the search paths.
    void TearDown() override {
        studio::ArmatureDataManager::destroyInstance();
        studio::GUIReader::destroyInstance();
        SceneFileTest::TearDown();
    }

    // serialize of a JSON component object; the component whatever the answer.
    static studio::ComRender* fromJson(const std::string& text, bool& ok) {
        // The parsed document lives only until this function returns, while the component goes on
        // to the caller. The tests thus also depend on the component not needing its source after
        // serialize.
        comsource::JsonRecord record(text);
        // Returned even when serialize refuses, so that callers can check that no node was left in
        // it.
        studio::ComRender* com = studio::ComRender::create();
        ok = com->serialize(&record.source);
        return com;
    }
    // Pastes the pieces together without escaping. The extra text goes right after the closing
    // brace of fileData, so it has to begin with a comma, as in , "name": "smoke".
    static std::string record(const std::string& className, const std::string& path, int type,
                              const std::string& extra = "") {
        return R"({"classname": ")" + className + R"(", "fileData": {"path": ")" + path +
               R"(", "resourceType": )" + std::to_string(type) + "}" + extra + "}";
    }

    std::string png;
};

TEST_F(ComRenderTest, spriteFrameComesFromTheSheetWithTheImageNamedAfterTheList) {
    // The sheet and its image are put in a subfolder, so the image is found only if the folder of
    // the list is kept when its name is derived.
    ASSERT_EQ(0, mkdir((dir / "ui").c_str(), 0700));
    put("ui/sheet.png", png);
    put("ui/sheet.plist", comrender_test::kSheet);
    bool ok = false;
    studio::ComRender* com = fromJson(
        R"({"classname": "GESprite", "fileData": {"path": "hero_0.png", "plistFile": "ui/sheet.plist", "resourceType": 1}})",
        ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ("GESprite", com->getName()) << "named after its class";
    auto* sprite = dynamic_cast<ge::Sprite*>(com->getNode());
    ASSERT_NE(nullptr, sprite);
    // Serialize has put the sheet's frames into the shared cache, which lets the test fetch the
    // frame by name and compare it with what the sprite shows.
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("hero_0.png");
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    // The cache key is the full path of ui/sheet.png: the list's name with the extension changed,
    // not the elsewhere.png written in the sheet's metadata.
    EXPECT_EQ(ge::Director::getInstance()->getTextureCache()->getTextureForKey(dir / "ui/sheet.png"),
              sprite->getTexture());
}

// A table of accepted and refused records. The files are all written first, so that a refused row
// can point at a file that exists but does not suit its class.
TEST_F(ComRenderTest, eachClassAcceptsOnlyItsOwnFilesAndAFileThatLoads) {
    put("a.png", png);
    // Holds the same PNG bytes as a.png, so its refusal below is due to the name and not to the
    // content.
    put("a.jpg", png);
    put("tiles.png", png);
    put("fire.plist", comrender_test::kParticles);
    put("map.tmx", comrender_test::kMap);
    put("sheet.plist", comrender_test::kSheet);
    put("noext", "{}");
    struct Case {
        std::string json;
        bool built;
    };
    // Resource type 0 takes path as a file and type 1 takes it as a frame name inside plistFile;
    // type 2 and a missing type build nothing. Only the sprite is ever built from a sheet here:
    // the particle row with type 1 fails although sheet.plist exists. The last rows leave out the
    // class, the file data and the path in turn.
    const Case cases[] = {
        {record("GESprite", "a.png", 0), true},
        {record("GESprite", "a.jpg", 0), false},
        {record("GESprite", "missing.png", 0), false},
        {record("GESprite", "a.png", 2), false},
        {R"({"classname": "GESprite", "fileData": {"path": "a.png"}})", false},
        {record("GETMXTiledMap", "map.tmx", 0), true},
        {record("GETMXTiledMap", "a.png", 0), false},
        {record("GEParticleSystemQuad", "fire.plist", 0), true},
        {record("GEParticleSystemQuad", "missing.plist", 0), false},
        {record("GUIComponent", "noext", 0), false},
        {record("GUIComponent", "a.png", 0), false},
        {record("GEArmature", "a.png", 0), false},
        {record("GEOther", "a.png", 0), false},
        {R"({"classname": "GEParticleSystemQuad", "fileData": {"path": "hero_0.png", "plistFile": "sheet.plist", "resourceType": 1}})",
         false},
        {R"({"classname": "GESprite", "fileData": {"path": "hero_0.png", "plistFile": "sheet.txt", "resourceType": 1}})",
         false},
        {R"({"fileData": {"path": "a.png", "resourceType": 0}})", false},
        {R"({"classname": "GESprite"})", false},
        {R"({"classname": "GESprite", "fileData": {"resourceType": 0}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        bool ok = false;
        studio::ComRender* com = fromJson(c.json, ok);
        EXPECT_EQ(c.built, ok);
        // The answer and the node have to agree, so a refused record leaves the component without
        // a node.
        EXPECT_EQ(c.built, com->getNode() != nullptr);
    }
}

TEST_F(ComRenderTest, particleSystemSitsAtItsOwnersOrigin) {
    put("fire.plist", comrender_test::kParticles);
    bool ok = false;
    // The extra text supplies a name, which takes precedence over the class name the component
    // would otherwise get.
    studio::ComRender* com = fromJson(record("GEParticleSystemQuad", "fire.plist", 0, R"(, "name": "smoke")"), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ("smoke", com->getName());
    auto* particles = dynamic_cast<ge::ParticleSystemQuad*>(com->getNode());
    ASSERT_NE(nullptr, particles);
    EXPECT_TRUE(particles->getPosition().equals(ge::Vec2(0, 0)));
}

// Runs the JSON and the binary armature file through the same checks: the armature's name comes
// from inside the file and the movement from the component record.
TEST_F(ComRenderTest, armatureIsMadeFromTheFirstArmatureItsFileNamesAndPlaysTheSelectedMovement) {
    // The wanted movement "run" is listed second, so playing it cannot be mistaken for simply
    // starting the first one.
    put("hero.ExportJson",
        R"({"armature_data": [{"name": "hero", "version": 0.3, "bone_data": [{"name": "body"}]}],
            "animation_data": [{"name": "hero", "mov_data": [{"name": "walk"}, {"name": "run"}]}]})");
    // Valid JSON with an armature entry but no name in it, which leaves nothing to ask the
    // armature for.
    put("nameless.json", R"({"armature_data": [{"version": 0.3}]})");
    using namespace binfile;
    Node movement = object("MovData", {{"name", str("run")}, {"mov_bone_data", array({})}});
    // The binary counterpart of the JSON file, with one armature and an animation of the same
    // name. It is called knight rather than hero, so the two files' data cannot be confused within
    // the test.
    put("knight.gsb",
        write(object("root", {{"armature_data", array({object("ArmatureData", {{"strVersion", str("x")}, {"v", num("0.3")},
                                                                                 {"name", str("knight")},
                                                                                 {"bone_data", array({})}})})},
                              {"animation_data", array({object("AnimationData", {{"name", str("knight")},
                                                                                 {"mov_data", array({movement})}})})}}))
            .bytes);
    struct Case {
        std::string json;
        // Null means the record has to be refused; playing is then not looked at.
        const char* armature;
        const char* playing;
    };
    // Without selectedactionname the armature is still built but plays nothing, so its current
    // movement is the empty string.
    const Case cases[] = {
        {record("GEArmature", "hero.ExportJson", 0, R"(, "selectedactionname": "run")"), "hero", "run"},
        {record("GEArmature", "hero.ExportJson", 0), "hero", ""},
        {record("GEArmature", "knight.gsb", 0, R"(, "selectedactionname": "run")"), "knight", "run"},
        {record("GEArmature", "nameless.json", 0), nullptr, nullptr},
        {record("GEArmature", "missing.gsb", 0), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        bool ok = false;
        studio::ComRender* com = fromJson(c.json, ok);
        EXPECT_EQ(c.armature != nullptr, ok);
        // A cast of a null node gives null, so this one pointer covers both a refused record and a
        // node of the wrong type.
        auto* armature = dynamic_cast<studio::Armature*>(com->getNode());
        ASSERT_EQ(c.armature != nullptr, armature != nullptr);
        // Refused rows end here, since there is no armature to ask for a name or a movement.
        if (!armature) continue;
        EXPECT_EQ(c.armature, armature->getName());
        EXPECT_EQ(c.playing, armature->getAnimation()->getCurrentMovementID());
    }
}

TEST_F(ComRenderTest, widgetTreeComesFromAnOldUiFileByItsExtensionInAnyCase) {
    // The panel's options are empty, so the 48 by 32 expected below can only come from the file's
    // design size.
    put("ui.ExportJson", R"({"version": "0.3.0.0", "designWidth": 48, "designHeight": 32,
        "widgetTree": {"classname": "Panel", "options": {}}})");
    using namespace binfile;
    // The extension is in upper case and the design size is 40 by 30, different from the JSON
    // file's, so a widget taken from the wrong file would show.
    put("ui.GSB", write(object("UIDocument",
                               {{"version", str("0.2.5.0")}, {"designWidth", num("40")}, {"designHeight", num("30")},
                                {"widgetTree", object("WidgetNode", {{"classname", str("Layout")},
                                                                     {"options", object("WidgetOptions", {})},
                                                                     {"children", array({})}})}}))
                      .bytes);
    // Well-formed JSON under an extension the component does not accept.
    put("ui.txt", "{}");
    struct Case {
        const char* path;
        ge::Size size;
        bool built;
    };
    const Case cases[] = {{"ui.ExportJson", ge::Size(48, 32), true},
                          {"ui.GSB", ge::Size(40, 30), true},
                          {"ui.txt", ge::Size(), false},
                          {"missing.json", ge::Size(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        bool ok = false;
        studio::ComRender* com = fromJson(record("GUIComponent", c.path, 0), ok);
        EXPECT_EQ(c.built, ok);
        auto* widget = dynamic_cast<ge::ui::Widget*>(com->getNode());
        ASSERT_EQ(c.built, widget != nullptr);
        // The size is checked only for built rows; the others carry an empty Size as filler.
        if (widget) {
            EXPECT_TRUE(widget->getContentSize().equals(c.size));
        }
    }
}

TEST_F(ComRenderTest, armatureFileThatIsNotJsonIsLoggedAndRefused) {
    // The array and the object are left open, so parsing fails. put returns the path of the
    // written file, which is the one the log line has to name.
    std::string bad = put("hero.ExportJson", "{\"armature_data\": [");
    // Capturing starts just before the component is read and ends before the first expectation, so
    // the text holds what was logged in between and no test messages.
    testing::internal::CaptureStderr();
    bool ok = true;
    fromJson(record("GEArmature", "hero.ExportJson", 0), ok);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, out.find("read json file[" + bad + "] error!\n")) << out;
}

// Members of a binary record are found by index: class at 1, name at 2 and file data at 4, counted
// from 0. The rows therefore keep the order and fill unused places with empty strings.
TEST_F(ComRenderTest, binaryRecordIsReadByPositionAndChecked) {
    put("a.png", png);
    using namespace binfile;
    auto component = [](std::vector<std::pair<std::string, Node>> members) { return object("", std::move(members)); };
    // Shared by the rows that succeed: path, sheet and resource type at positions 0, 1 and 2.
    Node fileData = object("", {{"path", str("a.png")}, {"plistFile", str("")}, {"resourceType", num("0")}});
    struct Case {
        const char* what;
        Node record;
        bool built;
        std::string name;
    };
    // An empty name falls back to the class name, as in the JSON form. The row without file data
    // has three members, so position 4 lies beyond its end; the last row has one member, so even
    // the class is out of reach. Both must be refused rather than read past the record.
    const Case cases[] = {
        {"full record", component({{"__type", str("x")}, {"classname", str("GESprite")}, {"name", str("hero")},
                                   {"file", str("")}, {"fileData", fileData}}),
         true, "hero"},
        {"no name", component({{"__type", str("x")}, {"classname", str("GESprite")}, {"name", str("")},
                               {"file", str("")}, {"fileData", fileData}}),
         true, "GESprite"},
        {"file data missing", component({{"__type", str("x")}, {"classname", str("GESprite")}, {"name", str("hero")}}),
         false, ""},
        {"empty path and sheet",
         component({{"__type", str("x")}, {"classname", str("GESprite")}, {"name", str("hero")}, {"file", str("")},
                    {"fileData", object("", {{"path", str("")}, {"plistFile", str("")}})}}),
         false, ""},
        {"no class", component({{"__type", str("x")}}), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Encodes the record and loads it back. The source points into the loader kept by this
        // object, so it has to live until serialize has returned.
        comsource::BinaryRecord record(c.record);
        studio::ComRender* com = studio::ComRender::create();
        EXPECT_EQ(c.built, com->serialize(&record.source));
        EXPECT_EQ(c.built, com->getNode() != nullptr);
        if (c.built) {
            EXPECT_EQ(c.name, com->getName());
        }
    }
    // With neither the JSON pointer nor the binary node set there is nothing to read, and a null
    // source gets the same answer.
    studio::ComponentSerializeSource empty;
    EXPECT_FALSE(studio::ComRender::create()->serialize(&empty)) << "neither form";
    EXPECT_FALSE(studio::ComRender::create()->serialize(nullptr));
}

// Follows the node's reference count and parent through attaching, removing and replacing.
TEST_F(ComRenderTest, nodeIsTheOwnersChildOnlyWhileAttached) {
    ge::Node* owner = ge::Node::create();
    ge::Node* sprite = ge::Node::create();
    // The node starts with the one reference that the pool will release; the component adds its
    // own, which makes 2.
    studio::ComRender* com = studio::ComRender::create(sprite, "look");
    EXPECT_EQ("look", com->getName());
    EXPECT_EQ(2u, sprite->getReferenceCount()) << "held by the component";
    ASSERT_TRUE(owner->addComponent(com));
    EXPECT_EQ(owner, sprite->getParent());
    // Components are removed by name, here the "look" given at creation. The pool still holds the
    // component, which is why it can be used further down.
    ASSERT_TRUE(owner->removeComponent("look"));
    EXPECT_EQ(nullptr, sprite->getParent());
    EXPECT_TRUE(owner->getChildren().empty());

    // The count is again the pool's reference plus the component's. It also shows that the owner
    // gave up its own reference when the component was removed.
    com->setNode(sprite);
    EXPECT_EQ(2u, sprite->getReferenceCount()) << "the same node is kept once";
    // Setting null releases the node, leaving only the pool's reference.
    com->setNode(nullptr);
    EXPECT_EQ(1u, sprite->getReferenceCount());
    EXPECT_EQ(nullptr, com->getNode());
}
