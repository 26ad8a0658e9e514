// The widget reader written in Lua: widgets of its class name made by the script's create
// function, their custom properties handed to the script as JSON text, a second reader of the
// same name, and both registries holding their readers after scripts let go of them.
#include "LuaStudioTestSupport.h"

#include <string>
#include <vector>

#include "CustomGUIReader.h"
#include "base/ObjectFactory.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "studio/GUIReader.h"
#include "ui/UIButton.h"

namespace {

class CustomGUIReaderTest : public luatest::StudioScriptFixture<StudioTest> {
protected:
    void SetUp() override {
        StudioScriptFixture::SetUp();
        if (HasFatalFailure()) return;
        // A new button for each call, as a script would make one.
        lua_register(L, "makeButton", [](lua_State* state) {
            object_to_luaval(state, "ge.Node", ge::ui::Button::create());
            return 1;
        });
    }
    void TearDown() override {
        studio::GUIReader::destroyInstance();
        StudioScriptFixture::TearDown();
    }

    // The object factory keeps the first record of a name for the whole process: each run
    // registers names of its own.
    static std::string fresh(const std::string& name) {
        static int runs = 0;
        return name + std::to_string(++runs);
    }

    // A UI file whose panel holds one widget of the class, named "custom", with the custom
    // properties given (none when empty).
    ge::ui::Widget* load(const std::string& className, const std::string& customProperty) {
        std::string options = R"("name": "custom")";
        if (!customProperty.empty()) options += R"(, "customProperty": )" + customProperty;
        const std::string file =
            put(className + ".json", R"({"version": "0.3.0.0", "widgetTree": {"classname": "Panel", "options": {},
                "children": [{"classname": ")" + className + R"(", "options": {)" + options + "}}]}}");
        return studio::GUIReader::getInstance()->widgetFromJsonFile(file);
    }
};

TEST_F(CustomGUIReaderTest, theScriptMakesTheWidgetsAndReadsTheirPropertiesAsJsonText) {
    const std::string star = fresh("LuaStar");
    ASSERT_EQ(run("made = {}\n"
                  "reader = ges.CustomGUIReader:create('" + star + "',\n"
                  "  function() local b = makeButton() made[#made + 1] = b return b end,\n"
                  "  function(name, w, json) note(name, w == made[#made], json) end)\n"
                  "kind = tolua.type(reader)"),
              "");
    EXPECT_EQ(text("kind"), "ges.CustomGUIReader");
    ge::ui::Widget* root = load(star, R"("{\"speed\": 3, \"tags\": [\"a\", true], \"n\": {}}")");
    ASSERT_NE(root, nullptr);
    ge::Node* child = root->getChildByName("custom");
    EXPECT_NE(dynamic_cast<ge::ui::Button*>(child), nullptr);
    EXPECT_EQ(heard(), (std::vector<std::string>{star + R"( true {"speed":3,"tags":["a",true],"n":{}})"}));

    ASSERT_NE(load(star, ""), nullptr);
    EXPECT_EQ(heard(), (std::vector<std::string>{star + " true null"}));
    ASSERT_EQ(run("reader:release() reader = nil"), "");
}

TEST_F(CustomGUIReaderTest, aCreateFunctionThatGivesNoObjectGivesNoWidget) {
    const struct {
        const char* name;
        const char* create;
    } cases[] = {
        {"NoResult", "function() end"},
        {"NilResult", "function() return nil end"},
        {"NumberResult", "function() return 5 end"},
        {"TableResult", "function() return {} end"},
        {"ForeignUserdata", "function() return newproxy(true) end"},
        {"FailingCreate", "function() error('boom') end"},
        {"NoCreateFunction", "nil"},
    };
    for (const auto& c : cases) {
        const std::string name = fresh(c.name);
        // The script owns the reference create gives it; the registries keep their own.
        ASSERT_EQ(run("r = ges.CustomGUIReader:create('" + name + "', " + c.create + ", nil) r:release() r = nil"), "")
            << c.name;
        EXPECT_EQ(ge::ObjectFactory::getInstance()->createObject(name), nullptr) << c.name;
    }
}

TEST_F(CustomGUIReaderTest, aSecondReaderOfANameTakesThePropertiesWhileTheFactoryKeepsTheFirst) {
    const int before = storedFunctions();
    const std::string twice = fresh("LuaTwice");
    ASSERT_EQ(run("first = ges.CustomGUIReader:create('" + twice + "',\n"
                  "  function() note('first made') return makeButton() end,\n"
                  "  function() note('first read') end)\n"
                  "second = ges.CustomGUIReader:create('" + twice + "',\n"
                  "  function() note('second made') return makeButton() end,\n"
                  "  function() note('second read') end)\n"
                  // The scripts let go of both: the registries hold what they use.
                  "first:release() second:release() first = nil second = nil collectgarbage()"),
              "");
    ASSERT_NE(load(twice, R"("{}")"), nullptr);
    EXPECT_EQ(heard(), (std::vector<std::string>{"first made", "second read"}));
    EXPECT_EQ(storedFunctions(), before + 4);

    // Without the UI reader only the factory's reader is left, its functions still kept.
    studio::GUIReader::destroyInstance();
    EXPECT_EQ(storedFunctions(), before + 2);
    EXPECT_NE(dynamic_cast<ge::ui::Button*>(ge::ObjectFactory::getInstance()->createObject(twice)), nullptr);
    EXPECT_EQ(heard(), (std::vector<std::string>{"first made"}));
}

} // namespace
