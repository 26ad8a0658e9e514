// A scene's trigger list reaching the script host: the Lua hook "__onParseConfig" receives kind 1
// and the list as JSON text, and nothing is built on the engine side.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "LuaTestSupport.h"
#include "studio/TriggerMng.h"

class SceneTriggerScriptTest : public luatest::LuaFixture {
protected:
    void TearDown() override {
        studio::TriggerMng::destroyInstance();
        luatest::LuaFixture::TearDown();
    }
};

TEST_F(SceneTriggerScriptTest, triggerListArrivesAsJsonTextOfKindOne) {
    ASSERT_EQ(run("calls = 0\nfunction __onParseConfig(kind, text) calls = calls + 1; seen = kind .. ' ' .. text end"),
              "");
    rapidjson::Document scene;
    scene.Parse(R"({"classname": "GENode", "Triggers": [{"id": 4, "events": [{"id": 7}], "conditions": [],
                    "actions": [{"classname": "Open", "dataitems": [{"key": "door", "value": 2}]}]}]})");
    ASSERT_FALSE(scene.HasParseError());
    studio::TriggerMng::getInstance()->parse(scene);
    EXPECT_EQ(text("seen"), R"(1 [{"id":4,"events":[{"id":7}],"conditions":[],)"
                            R"("actions":[{"classname":"Open","dataitems":[{"key":"door","value":2}]}]}])");
    EXPECT_EQ(studio::TriggerMng::getInstance()->getTriggerObj(4), nullptr);

    scene.Parse(R"({"classname": "GENode", "Triggers": []})");
    studio::TriggerMng::getInstance()->parse(scene);
    EXPECT_EQ(number("calls"), 1) << "an empty list is not handed over";
}
